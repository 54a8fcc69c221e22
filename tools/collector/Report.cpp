/*
 * Turns stored session records into the collector's figures and prints them as text, JSON or CSV
 * files. BuildReport loads the sessions, parses them into rows, gathers one entry per device, and
 * hands lists of pointers to both to Compute, which makes the figures for the whole range, for a
 * day or for a group. It then compares the A/B samples with a control. The resulting Report is
 * plain data, and ReportText, ReportJson and WriteReportCsv read it without going back to the
 * store. Days travel as integers counted from 1970-01-01, so that day n after an install is a
 * plain addition, and become text again when stored in the Report.
 */
#include "Report.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <unordered_map>

namespace collector {

namespace {

using Json = nlohmann::ordered_json;

// One session as the figures need it.
struct Row {
    // Result of DayNumber, so consecutive dates differ by 1 across months and years.
    long long day = 0;
    std::string device;
    std::map<std::string, std::string> group;  // "ab", "version", "country", "platform"
    SessionRecord rec;
};

// Everything known of one device from the loaded sessions. BuildReport sets installDay and group
// together, so a device with an install day has every kDims key in its group.
struct Device {
    // Empty when no loaded session of the device is marked as its first; such a device joins no
    // cohort.
    std::optional<long long> installDay;
    std::map<std::string, std::string> group;  // of the install session
    // Days with at least one loaded session, including those after the report's end, which
    // retention needs.
    std::set<long long> active;
};

// Each name must also be a key of the group map filled in BuildReport: the breakdowns look it up
// with at(), which throws on a missing key. The A/B comparison reads "ab" by name.
const char* kDims[] = {"ab", "version", "country", "platform"};

// Takes its own copy because it sorts. With 4 values, q 0.5 gives rank ceil(2.0) = 2, index 1, and
// q 0.9 gives rank ceil(3.6) = 4, index 3. The answer is a value that occurred, not a mean of two
// neighbours; an empty list gives 0.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least q of the values at or below it.
    const size_t rank = size_t(std::ceil(q * double(v.size())));
    // Rank 0 (q of 0) is taken as the first value, since subtracting 1 from an unsigned 0 would
    // wrap; min keeps the index inside the list.
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

std::string PlatformName(int p) {
    switch (p) {
        case 1:
            return "ios";
        case 2:
            return "android";
        case 3:
            return "web";
        default:
            // An unlisted code keeps its number as its name, so two such codes stay separate
            // groups.
            return std::to_string(p);
    }
}

// Share of `cohort` devices seen again n days after their install, among those whose
// day n is not after `lastDay`.
std::optional<double> Retention(const std::vector<const Device*>& cohort, int n, long long lastDay,
                                long long* eligibleOut = nullptr, long long* keptOut = nullptr) {
    long long eligible = 0, kept = 0;
    for (const Device* d : cohort) {
        // A device whose day n has not come yet is left out, not counted as lost: installed on day
        // 100 with data up to day 105, it counts for D1 but not for D7 (107 > 105). The
        // dereference needs an install day, which BuildReport checks before adding a device to a
        // cohort.
        if (*d->installDay + n > lastDay) continue;
        ++eligible;
        // Activity on exactly day n counts; a device back on days 6 and 8 but not on day 7 is not
        // kept for D7.
        if (d->active.count(*d->installDay + n)) ++kept;
    }
    // The counts are written before the empty case returns, so the A/B comparison can ignore the
    // returned share and test the counts for 0.
    if (eligibleOut) *eligibleOut = eligible;
    if (keptOut) *keptOut = kept;
    if (eligible == 0) return std::nullopt;
    return double(kept) / double(eligible);
}

// The rows give the activity and revenue figures, the cohort gives the retention ones, and either
// list may be empty. The rates divide by device-days, distinct pairs of device and day: device A
// on two days and B on one make 3 device-days over 2 days, so dau is 1.5, and 6 sessions give 2
// sessions per device.
Figures Compute(const std::vector<const Row*>& rows, const std::vector<const Device*>& cohort,
                long long lastDay) {
    Figures f;
    std::set<std::string> devices, installs;
    std::set<std::pair<std::string, long long>> deviceDays;
    std::set<long long> days;
    std::vector<double> lengths;
    long long games = 0;
    for (const Row* r : rows) {
        devices.insert(r->device);
        deviceDays.emplace(r->device, r->day);
        days.insert(r->day);
        // A set, so a device with several sessions marked as first counts once.
        if (r->rec.isFirst) installs.insert(r->device);
        lengths.push_back(double(r->rec.playtimeMs) / 1000.0);
        games += r->rec.games;
        f.wins += r->rec.wins;
        f.losses += r->rec.losses;
        // The index order is interstitial, rewarded, banner; the three writers label the values by
        // it.
        for (int k = 0; k < 3; ++k) f.ads[k] += r->rec.adsByFormat[k];
        f.revenue += r->rec.adRevenue;
        f.houseRevenue += r->rec.houseRevenue;
    }
    f.devices = (long long)devices.size();
    f.installs = (long long)installs.size();
    f.sessions = (long long)rows.size();
    const double dd = double(deviceDays.size());
    // Divides by the days that have a session among these rows, not by the length of the range: a
    // day without any does not lower the mean.
    f.dau = days.empty() ? 0 : dd / double(days.size());
    f.sessionsPerDevice = dd > 0 ? double(f.sessions) / dd : 0;
    f.medianSessionS = Quantile(lengths, 0.5);
    f.p90SessionS = Quantile(lengths, 0.9);
    f.gamesPerSession = f.sessions > 0 ? double(games) / double(f.sessions) : 0;
    // Wins and losses alone form the base, so games with neither result do not pull the rate down.
    f.winRate = f.wins + f.losses > 0 ? double(f.wins) / double(f.wins + f.losses) : 0;
    for (int k = 0; k < 3; ++k) f.adsPerDau[k] = dd > 0 ? double(f.ads[k]) / dd : 0;
    f.arpdau = dd > 0 ? f.revenue / dd : 0;
    f.arpdauHouse = dd > 0 ? f.houseRevenue / dd : 0;
    // House revenue is treated as a part of adRevenue, so the network share is what remains after
    // it.
    f.arpdauNetwork = f.arpdau - f.arpdauHouse;
    f.cohort = (long long)cohort.size();
    f.d1 = Retention(cohort, 1, lastDay);
    f.d7 = Retention(cohort, 7, lastDay);
    f.d30 = Retention(cohort, 30, lastDay);
    return f;
}

// Null keeps "no device could be measured yet" apart from a measured share of 0.
Json Opt(const std::optional<double>& v) {
    return v ? Json(*v) : Json(nullptr);
}

Json FiguresJson(const Figures& f) {
    Json j;
    j["devices"] = f.devices;
    j["installs"] = f.installs;
    j["sessions"] = f.sessions;
    j["dau"] = f.dau;
    j["sessions_per_device"] = f.sessionsPerDevice;
    j["session_length_median_s"] = f.medianSessionS;
    j["session_length_p90_s"] = f.p90SessionS;
    j["games_per_session"] = f.gamesPerSession;
    j["wins"] = f.wins;
    j["losses"] = f.losses;
    j["win_rate"] = f.winRate;
    // A braced list of pairs whose first items are strings becomes a JSON object, not an array of
    // arrays.
    j["impressions"] = {{"interstitial", f.ads[0]}, {"rewarded", f.ads[1]}, {"banner", f.ads[2]}};
    j["impressions_per_dau"] = {
        {"interstitial", f.adsPerDau[0]}, {"rewarded", f.adsPerDau[1]}, {"banner", f.adsPerDau[2]}};
    j["revenue"] = f.revenue;
    j["revenue_house"] = f.houseRevenue;
    j["revenue_network"] = f.revenue - f.houseRevenue;
    j["arpdau"] = f.arpdau;
    j["arpdau_network"] = f.arpdauNetwork;
    j["arpdau_house"] = f.arpdauHouse;
    j["cohort_devices"] = f.cohort;
    j["d1"] = Opt(f.d1);
    j["d7"] = Opt(f.d7);
    j["d30"] = Opt(f.d30);
    return j;
}

// Takes a share from 0 to 1: 0.256 gives "25.6%". A missing value gives "-", so it cannot be read
// as 0.0%.
std::string Pct(const std::optional<double>& v) {
    if (!v) return "-";
    char b[16];
    std::snprintf(b, sizeof b, "%.1f%%", *v * 100);
    return b;
}

std::string Num(double v, int decimals = 2) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// A plain decimal number, signed or not ("-5", "+3.25"): a spreadsheet reads it as a
// number, never as a formula.
bool IsPlainNumber(const std::string& s) {
    // Skips one sign at most: in "--5" the second one fails the loop below.
    size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required, so "-" or "+." alone is not a number and Csv puts the quote
    // mark before it.
    return digits;
}

// A CSV field: quoted, inner quotes doubled; a text that a spreadsheet would run as
// a formula (=, +, -, @, a tab or a carriage return first) gets a leading quote mark,
// unless it is a plain number ("-1+cmd|..." is a formula, "-1" is not).
std::string Csv(const std::string& s) {
    std::string v = s;
    if (!v.empty() &&
        (v[0] == '=' || v[0] == '+' || v[0] == '-' || v[0] == '@' || v[0] == '\t' ||
         v[0] == '\r') &&
        !IsPlainNumber(v))
        v = "'" + v;
    // Every field is quoted, needed or not, so commas and line breaks in the text stay inside it.
    std::string out = "\"";
    for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The names must stay in the same order and number as the values of FiguresCsv; the daily and
// breakdown files join the two with nothing to check them.
std::string FiguresHeader() {
    return "devices,installs,sessions,dau,sessions_per_device,session_length_median_s,"
           "session_length_p90_s,games_per_session,win_rate,impressions_per_dau_interstitial,"
           "impressions_per_dau_rewarded,impressions_per_dau_banner,revenue,revenue_house,arpdau,"
           "arpdau_network,arpdau_house,cohort_devices,d1,d7,d30";
}

std::string FiguresCsv(const Figures& f) {
    // A share that could not be measured leaves the field empty, while a true zero prints 0.0000.
    auto opt = [](const std::optional<double>& v) { return v ? Num(*v, 4) : std::string(); };
    return std::to_string(f.devices) + "," + std::to_string(f.installs) + "," +
           std::to_string(f.sessions) + "," + Num(f.dau) + "," + Num(f.sessionsPerDevice, 3) + "," +
           Num(f.medianSessionS, 1) + "," + Num(f.p90SessionS, 1) + "," +
           Num(f.gamesPerSession, 3) + "," + Num(f.winRate, 4) + "," + Num(f.adsPerDau[0], 3) +
           "," + Num(f.adsPerDau[1], 3) + "," + Num(f.adsPerDau[2], 3) + "," + Num(f.revenue, 6) +
           "," + Num(f.houseRevenue, 6) + "," + Num(f.arpdau, 6) + "," + Num(f.arpdauNetwork, 6) +
           "," + Num(f.arpdauHouse, 6) + "," + std::to_string(f.cohort) + "," + opt(f.d1) + "," +
           opt(f.d7) + "," + opt(f.d30);
}

}  // namespace

// Accepts exactly the YYYY-MM-DD form for years 1970 to 9999 and gives nothing for any other text,
// the empty one included. 1970-01-01 is day 0.
std::optional<long long> DayNumber(const std::string& day) {
    int y, m, d;
    char tail;
    // The tail character must not be read: a fourth conversion would mean text after the day.
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1970 || y > 9999) return std::nullopt;
    // Days from civil (proleptic Gregorian), after H. Hinnant's algorithm.
    y -= m <= 2;
    // January and February now belong to the year before, which puts the leap day at the end of
    // the counted year. For 1970-01-01 the year is 1969, so era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long n = era * 146097 + doe - 719468;
    // The range test above lets day 31 through for every month. 2024-02-31 comes out as the number
    // of 2024-03-02, whose text differs from the input. The same test refuses looser spellings
    // that sscanf takes, such as "2024- 2- 3".
    if (DayText(n) != day) return std::nullopt;  // 2024-02-31
    return n;
}

// The inverse of DayNumber, which relies on it for its last check, so the two must change
// together. Day 0 becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10: day 1 of month 1,
// and the year 1969 goes up by one because the month is January.
std::string DayText(long long z) {
    z += 719468;
    // Integer division rounds toward zero, so a negative z is shifted first to land in the era
    // below.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    char b[64];
    std::snprintf(b, sizeof b, "%04lld-%02lld-%02lld", y, m, d);
    return b;
}

Report BuildReport(CollectorStore& store, std::string from, std::string to,
                   const std::string& control) {
    Report rep;
    const auto [first, last] = store.DayRange();
    // An empty bound means the store's own first or last day.
    if (from.empty()) from = first;
    if (to.empty()) to = last;
    rep.from = from;
    rep.to = to;
    const auto fromN = DayNumber(from), toN = DayNumber(to), lastN = DayNumber(last);
    // When a date does not parse, the report carries its two bounds and no figures.
    if (!fromN || !toN || !lastN) return rep;
    // Activity up to 30 days past the range, for the range's cohorts.
    const auto stored = store.Sessions(from, DayText(*toN + 30));
    std::vector<Row> rows;
    rows.reserve(stored.size());
    std::unordered_map<std::string, Device> devices;
    for (const StoredSession& s : stored) {
        Row r;
        auto day = DayNumber(s.day);
        auto rec = ParseSessionRecord(s.record, nullptr);
        // A session whose day or record does not parse is skipped and counts nowhere.
        if (!day || !rec) continue;
        r.day = *day;
        r.device = s.deviceKey;
        r.rec = std::move(*rec);
        r.group = {{"ab", r.rec.abSample},
                   {"version", r.rec.gameVersion},
                   {"country", r.rec.country},
                   {"platform", PlatformName(r.rec.platform)}};
        Device& d = devices[r.device];
        d.active.insert(r.day);
        // The earliest day marked as first wins. With two such sessions on one day, the one met
        // first keeps its groups, as the comparison is strict.
        if (r.rec.isFirst && (!d.installDay || r.day < *d.installDay)) {
            d.installDay = r.day;
            d.group = r.group;
        }
        // Must come after the last use of r, because the move empties it.
        rows.push_back(std::move(r));
    }
    // The lists below point into rows and devices. Both are complete by now and must not be added
    // to any more, or a growing vector would leave the pointers dangling.
    std::vector<const Row*> inRange;
    std::map<long long, std::vector<const Row*>> byDay;
    for (const Row& r : rows)
        if (r.day >= *fromN && r.day <= *toN) {
            inRange.push_back(&r);
            byDay[r.day].push_back(&r);
        }
    std::vector<const Device*> cohort;
    std::map<long long, std::vector<const Device*>> cohortsByDay;
    for (const auto& [key, d] : devices)
        if (d.installDay && *d.installDay >= *fromN && *d.installDay <= *toN) {
            cohort.push_back(&d);
            cohortsByDay[*d.installDay].push_back(&d);
        }
    // Retention is bounded by the store's last day, not by the end of the range, so later data
    // lets recent cohorts be measured.
    rep.total = Compute(inRange, cohort, *lastN);
    // Indexing cohortsByDay adds an empty entry for a day with sessions but no install. The loop
    // after this one therefore lists that day too, with 0 devices and no retention, and swapping
    // the loops would drop it.
    for (const auto& [day, list] : byDay)
        rep.days.emplace_back(DayText(day), Compute(list, cohortsByDay[day], *lastN));
    for (const auto& [day, list] : cohortsByDay)
        rep.cohorts.push_back({DayText(day), (long long)list.size(), Retention(list, 1, *lastN),
                               Retention(list, 7, *lastN), Retention(list, 30, *lastN)});
    std::map<int, Report::Level> levels;
    for (const Row* r : inRange)
        for (const auto& [level, result] : r->rec.levels) {
            // A level with nothing but zero results still gets an entry, with 0 wins and 0 losses.
            Report::Level& l = levels[level];
            l.level = level;
            l.wins += result > 0;
            l.losses += result < 0;
        }
    for (const auto& [n, l] : levels) rep.levels.push_back(l);

    // Rows are grouped by each session's own value, cohorts by the value at install. A device that
    // installs version 1 and updates to 2 adds its later sessions to group 2 but its retention to
    // group 1.
    for (const char* dim : kDims) {
        std::map<std::string, std::vector<const Row*>> groupRows;
        std::map<std::string, std::vector<const Device*>> groupCohort;
        for (const Row* r : inRange) groupRows[r->group.at(dim)].push_back(r);
        for (const Device* d : cohort) groupCohort[d->group.at(dim)].push_back(d);
        auto& out = rep.breakdowns[dim];
        for (const auto& [value, list] : groupRows)
            out[value] = Compute(list, groupCohort[value], *lastN);
        for (const auto& [value, list] : groupCohort)
            if (!out.count(value)) out[value] = Compute({}, list, *lastN);
    }

    // The A/B comparison.
    const auto& samples = rep.breakdowns["ab"];
    // The caller's choice comes first, then the first sample whose name ends in "-control", then
    // simply the first sample.
    rep.control = control;
    if (rep.control.empty())
        for (const auto& [name, f] : samples)
            if (name.size() >= 8 && name.compare(name.size() - 8, 8, "-control") == 0) {
                rep.control = name;
                break;
            }
    if (rep.control.empty() && !samples.empty()) rep.control = samples.begin()->first;
    // A control with no sessions in the range leaves the comparison empty, though the report still
    // names it.
    if (!samples.count(rep.control)) return rep;
    std::map<std::string, std::vector<const Device*>> sampleCohort;
    for (const Device* d : cohort) sampleCohort[d->group.at("ab")].push_back(d);
    std::map<std::string, std::map<std::string, double>> revenueByDevice;  // sample -> device
    // Adding zero also creates the entry, so devices that earned nothing count in the mean. A
    // device with sessions under two samples counts in both, each with the revenue earned there.
    for (const Row* r : inRange) revenueByDevice[r->group.at("ab")][r->device] += r->rec.adRevenue;
    // Mean and sample variance (divided by n - 1). Revenues 0, 0 and 3 give mean 1 and variance (1
    // + 1 + 4) / 2 = 3; a single device gives variance 0.
    auto meanVar = [](const std::map<std::string, double>& m, double* mean, double* var) {
        const double n = double(m.size());
        double s = 0;
        for (const auto& [k, v] : m) s += v;
        *mean = n > 0 ? s / n : 0;
        double ss = 0;
        for (const auto& [k, v] : m) ss += (v - *mean) * (v - *mean);
        *var = n > 1 ? ss / (n - 1) : 0;
    };
    for (const auto& [name, f] : samples) {
        if (name == rep.control) continue;
        for (int n : {1, 7, 30}) {
            Comparison c;
            c.sample = name;
            c.metric = "D" + std::to_string(n);
            long long ec = 0, kc = 0, e = 0, k = 0;
            Retention(sampleCohort[rep.control], n, *lastN, &ec, &kc);
            Retention(sampleCohort[name], n, *lastN, &e, &k);
            // Skips this retention day alone when either side has no device old enough; it also
            // guards the divisions below.
            if (ec == 0 || e == 0) continue;
            c.nControl = ec;
            c.n = e;
            c.control = double(kc) / double(ec);
            c.value = double(k) / double(e);
            c.diff = c.value - c.control;
            // Standard error of the difference of two independent shares. Control 40 of 100
            // against 50 of 100: sqrt(0.0024 + 0.0025) = 0.07, so the interval is 0.10 ± 0.137,
            // which holds 0 and is not significant. With 1000 devices on each side it is 0.10 ±
            // 0.043, which is.
            const double se = std::sqrt(c.control * (1 - c.control) / double(ec) +
                                        c.value * (1 - c.value) / double(e));
            c.low = c.diff - 1.96 * se;
            c.high = c.diff + 1.96 * se;
            c.significant = c.low > 0 || c.high < 0;
            rep.ab.push_back(c);
        }
        Comparison c;
        c.sample = name;
        c.metric = "revenue_per_device";
        double mc, vc, m, v;
        meanVar(revenueByDevice[rep.control], &mc, &vc);
        meanVar(revenueByDevice[name], &m, &v);
        c.nControl = (long long)revenueByDevice[rep.control].size();
        c.n = (long long)revenueByDevice[name].size();
        if (c.nControl == 0 || c.n == 0) continue;
        c.control = mc;
        c.value = m;
        c.diff = m - mc;
        // The same interval for means: each side's variance is divided by its number of devices.
        const double se = std::sqrt(vc / double(c.nControl) + v / double(c.n));
        c.low = c.diff - 1.96 * se;
        c.high = c.diff + 1.96 * se;
        c.significant = c.low > 0 || c.high < 0;
        rep.ab.push_back(c);
    }
    return rep;
}

namespace {

// A text from the players' devices (a sample name, a version) as the terminal may show
// it: every control character (C0, DEL, and C1 as UTF-8: U+0080..U+009F, which some
// terminals take as escape sequences) becomes '?'.
std::string Printable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            // The two bytes of one C1 character become a single '?', so C2 85 prints one mark.
            // Other sequences, such as C3 A9, pass unchanged.
            out += '?';
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace

std::string ReportText(const Report& r) {
    std::string out;
    // Shared by every call of add; snprintf cuts a longer row at 511 characters.
    char line[512];
    // Arguments go straight to snprintf, so strings must be passed as c_str(). The temporaries
    // behind them live until the whole call ends.
    auto add = [&](const char* fmt, auto... a) {
        std::snprintf(line, sizeof line, fmt, a...);
        out += line;
    };
    add("report %s .. %s\n\n", r.from.c_str(), r.to.c_str());
    // The widths here and in header must be changed together to keep the columns aligned. The win
    // column shows "-" when there are neither wins nor losses.
    auto figuresRow = [&](const std::string& name, const Figures& f) {
        add("%-22s %7lld %6lld %8lld %7.1f %5.2f %7.0f %7.0f %5.2f %6s %6.2f %6.2f %6.2f %9.4f "
            "%9.4f %6s "
            "%6s %6s\n",
            Printable(name).substr(0, 22).c_str(), f.devices, f.installs, f.sessions, f.dau,
            f.sessionsPerDevice, f.medianSessionS, f.p90SessionS, f.gamesPerSession,
            Pct(f.wins + f.losses ? std::optional<double>(f.winRate) : std::nullopt).c_str(),
            f.adsPerDau[0], f.adsPerDau[1], f.adsPerDau[2], f.arpdauNetwork, f.arpdauHouse,
            Pct(f.d1).c_str(), Pct(f.d7).c_str(), Pct(f.d30).c_str());
    };
    auto header = [&](const char* first) {
        add("%-22s %7s %6s %8s %7s %5s %7s %7s %5s %6s %6s %6s %6s %9s %9s %6s %6s %6s\n", first,
            "devices", "new", "sessions", "dau", "s/dev", "med_s", "p90_s", "g/s", "win", "int/d",
            "rew/d", "ban/d", "arpdau", "house/d", "D1", "D7", "D30");
    };
    header("day");
    for (const auto& [day, f] : r.days) figuresRow(day, f);
    figuresRow("total", r.total);
    add("\n%-10s %8s %6s %6s %6s\n", "cohort", "devices", "D1", "D7", "D30");
    for (const auto& c : r.cohorts)
        add("%-10s %8lld %6s %6s %6s\n", c.day.c_str(), c.devices, Pct(c.d1).c_str(),
            Pct(c.d7).c_str(), Pct(c.d30).c_str());
    add("\n%-6s %7s %7s %6s\n", "level", "wins", "losses", "win");
    for (const auto& l : r.levels)
        add("%-6d %7lld %7lld %6s\n", l.level, l.wins, l.losses,
            Pct(l.wins + l.losses
                    ? std::optional<double>(double(l.wins) / double(l.wins + l.losses))
                    : std::nullopt)
                .c_str());
    for (const auto& [dim, groups] : r.breakdowns) {
        out += "\nby " + dim + "\n";
        header(dim.c_str());
        for (const auto& [value, f] : groups) figuresRow(value.empty() ? "(none)" : value, f);
    }
    add("\nA/B against the control %s (95%% confidence interval of the difference)\n",
        r.control.empty() ? "(none)" : Printable(r.control).c_str());
    add("%-22s %-18s %10s %10s %10s %22s %s\n", "sample", "metric", "control", "sample", "diff",
        "interval", "");
    for (const Comparison& c : r.ab) {
        // Retention rows are shown in percent with one decimal, revenue as an amount with four: a
        // difference of 0.1 prints as +10.0 for D7 and +0.1000 for revenue.
        const bool share = c.metric != "revenue_per_device";
        const double k = share ? 100 : 1;
        const int dec = share ? 1 : 4;
        add("%-22s %-18s %10.*f %10.*f %+10.*f [%+9.*f, %+9.*f] %s\n",
            Printable(c.sample).substr(0, 22).c_str(), c.metric.c_str(), dec, c.control * k, dec,
            c.value * k, dec, c.diff * k, dec, c.low * k, dec, c.high * k,
            c.significant ? "significant" : "noise");
    }
    return out;
}

// Shares stay fractions from 0 to 1 here, unlike the percentages of ReportText.
std::string ReportJson(const Report& r) {
    Json j;
    j["from"] = r.from;
    j["to"] = r.to;
    j["total"] = FiguresJson(r.total);
    // Set as an array first, so that a report without days gives [] and not null; the lists below
    // do the same.
    j["days"] = Json::array();
    for (const auto& [day, f] : r.days) {
        Json d = FiguresJson(f);
        d["day"] = day;
        j["days"].push_back(d);
    }
    j["cohorts"] = Json::array();
    for (const auto& c : r.cohorts)
        j["cohorts"].push_back({{"day", c.day},
                                {"devices", c.devices},
                                {"d1", Opt(c.d1)},
                                {"d7", Opt(c.d7)},
                                {"d30", Opt(c.d30)}});
    j["levels"] = Json::array();
    for (const auto& l : r.levels)
        j["levels"].push_back({{"level", l.level}, {"wins", l.wins}, {"losses", l.losses}});
    j["breakdowns"] = Json::object();
    for (const auto& [dim, groups] : r.breakdowns) {
        Json g = Json::object();
        for (const auto& [value, f] : groups) g[value] = FiguresJson(f);
        j["breakdowns"][dim] = g;
    }
    j["control"] = r.control;
    j["ab"] = Json::array();
    for (const Comparison& c : r.ab)
        j["ab"].push_back({{"sample", c.sample},
                           {"metric", c.metric},
                           {"control", c.control},
                           {"value", c.value},
                           {"diff", c.diff},
                           {"low", c.low},
                           {"high", c.high},
                           {"n_control", c.nControl},
                           {"n", c.n},
                           {"significant", c.significant}});
    // Texts come from records (valid UTF-8 when parsed); anything else is replaced, never thrown.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes five files and returns false at the first that fails, with its path in error when that is
// not null. On success error is left as it was.
bool WriteReportCsv(const Report& r, const std::string& dir, std::string* error) {
    // The result is not looked at: an existing directory is fine, and one that could not be made
    // shows when the first file fails to open. One level is created, not its parents.
    mkdir(dir.c_str(), 0755);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
        f << text;
        // Also true when the file did not open, since writing to such a stream fails.
        if (!f) {
            if (error) *error = "cannot write " + dir + "/" + name;
            return false;
        }
        return true;
    };
    std::string daily = "day," + FiguresHeader() + "\n";
    for (const auto& [day, f] : r.days) daily += day + "," + FiguresCsv(f) + "\n";
    // The total is a row like the days, so a reader summing the column must leave it out.
    daily += "total," + FiguresCsv(r.total) + "\n";
    auto opt = [](const std::optional<double>& v) { return v ? Num(*v, 4) : std::string(); };
    std::string cohorts = "day,devices,d1,d7,d30\n";
    for (const auto& c : r.cohorts)
        cohorts += c.day + "," + std::to_string(c.devices) + "," + opt(c.d1) + "," + opt(c.d7) +
                   "," + opt(c.d30) + "\n";
    std::string levels = "level,wins,losses\n";
    for (const auto& l : r.levels)
        levels += std::to_string(l.level) + "," + std::to_string(l.wins) + "," +
                  std::to_string(l.losses) + "\n";
    std::string groups = "dimension,value," + FiguresHeader() + "\n";
    // One row per dimension and value. The value comes from the records and goes through Csv; the
    // dimension is one of the fixed names of kDims.
    for (const auto& [dim, g] : r.breakdowns)
        for (const auto& [value, f] : g)
            groups += dim + "," + Csv(value) + "," + FiguresCsv(f) + "\n";
    std::string ab = "sample,metric,control,value,diff,low,high,n_control,n,significant\n";
    for (const Comparison& c : r.ab)
        ab += Csv(c.sample) + "," + c.metric + "," + Num(c.control, 6) + "," + Num(c.value, 6) +
              "," + Num(c.diff, 6) + "," + Num(c.low, 6) + "," + Num(c.high, 6) + "," +
              std::to_string(c.nControl) + "," + std::to_string(c.n) + "," +
              (c.significant ? "true" : "false") + "\n";
    // The order matters on failure: && stops at the first one, so files already written stay and
    // later ones keep their former content.
    return write("daily.csv", daily) && write("cohorts.csv", cohorts) &&
           write("levels.csv", levels) && write("breakdowns.csv", groups) && write("ab.csv", ab);
}

}  // namespace collector
