// Server: the collector's serving mode. Routes:
//   POST /v6/analytics/session   a usage record (below)
//   GET  /dashboard              the dashboard page (charts of the report)
//   GET  /dashboard/<file>       its script, style and chart library (served from here:
//                                nothing is loaded from outside)
//   GET  /report.json?from=&to=  the report (as --report --json) for the dashboard
//   OPTIONS /v6/analytics/session  the CORS preflight of the allowed origin's pages
//
// A record is taken when it is application/json of at most kMaxUsageRecordBytes with
// the record's shape; with a signing key, only when "X-Signature: sha256=<hex>" is
// HMAC-SHA256 under that key of the "X-Session-End" header's value, a line feed and
// the body (401 otherwise); within the rate limits per address and per device (429).
// It is dated by its "X-Session-End" time ("2024-03-10T12:34:56Z") when that is
// plausible (not after the arrival plus a day, not before it by more than 400 days),
// else by its arrival. Accepted records are appended in batches: one transaction for
// whatever arrived while the previous one was written (at most kMaxBatch), and each
// post is acknowledged once its batch is committed.
#pragma once

#include "CollectorStore.h"
#include "HttpServer.h"

#include <string>

namespace collector {

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string cert, key;
    HttpLimits limits;
    std::string signingKey;    // "" = posts are not signed
    int ratePerAddress = 600;  // posts a minute from one address (0: no limit)
    int ratePerDevice = 60;    // posts a minute for one device key (0: no limit)
    int keepDays = 0;          // >0: records older than this go, at start and hourly
    std::string dashboardDir;  // the page's files (dashboard.html, chart.umd.js...)
    // The one web origin ("https://play.example") whose pages may post records (the
    // game's browser build served from elsewhere): its CORS preflight is answered and
    // its posts get Access-Control-Allow-Origin. "" = none (same-origin pages only).
    std::string allowOrigin;
    // The dashboard and /report.json show the publisher's figures: with a password,
    // they ask for it (HTTP Basic, any user name; use TLS); without one they are served
    // to this machine only (a loopback peer), 403 elsewhere.
    std::string dashboardPassword;
};

constexpr size_t kMaxBatch = 256;

// Serves until SIGINT or SIGTERM; prints "listening on HOST:PORT" first. The exit code.
int Serve(CollectorStore& store, const ServeOptions& options);

// The day of a plausible "X-Session-End" value, else "".
std::string DayOfSessionEnd(const std::string& value, long long nowUnix);

}  // namespace collector
