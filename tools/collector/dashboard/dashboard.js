// The collector's dashboard: reads /report.json for the chosen days and draws it with
// Chart.js (served by the collector beside this file). Texts from the report are put
// in with textContent only.
"use strict";

const charts = {};
const pct = (v) => (v === null || v === undefined ? "–" : (v * 100).toFixed(1) + "%");
const usd = (v) => (v < 0 ? "-$" : "$") + Math.abs(v).toFixed(4);

function draw(id, config) {
  if (charts[id]) charts[id].destroy();
  config.options = Object.assign({ animation: false, responsive: true, maintainAspectRatio: false }, config.options || {});
  charts[id] = new Chart(document.getElementById(id), config);
}

function tile(key, value) {
  const d = document.createElement("div");
  d.className = "tile";
  const v = document.createElement("div");
  v.className = "v";
  v.textContent = value;
  const k = document.createElement("div");
  k.className = "k";
  k.textContent = key;
  d.append(v, k);
  return d;
}

function render(r) {
  const t = r.total;
  const tiles = document.getElementById("tiles");
  tiles.replaceChildren(
    tile("daily active devices (mean)", t.dau.toFixed(1)),
    tile("new installs", String(t.installs)),
    tile("sessions per device a day", t.sessions_per_device.toFixed(2)),
    tile("session length, median / p90", Math.round(t.session_length_median_s) + " s / " + Math.round(t.session_length_p90_s) + " s"),
    tile("ARPDAU (network / house)", usd(t.arpdau_network) + " / " + usd(t.arpdau_house)),
    tile("retention D1 / D7 / D30", pct(t.d1) + " / " + pct(t.d7) + " / " + pct(t.d30)));

  const days = r.days.map((d) => d.day);
  draw("actives", {
    type: "line",
    data: { labels: days, datasets: [
      { label: "daily active devices", data: r.days.map((d) => d.devices), borderColor: "#2f6fde", backgroundColor: "#2f6fde", tension: 0.2 },
      { label: "new installs", data: r.days.map((d) => d.installs), borderColor: "#e07b24", backgroundColor: "#e07b24", tension: 0.2 }] },
    options: { scales: { y: { beginAtZero: true } } } });

  const samples = Object.keys(r.breakdowns.ab || {});
  const colours = ["#2f6fde", "#17a35a", "#e07b24", "#a33fc7", "#c73f5b"];
  draw("retention", {
    type: "line",
    data: { datasets: samples.map((s, i) => {
      const f = r.breakdowns.ab[s];
      const points = [[0, 1], [1, f.d1], [7, f.d7], [30, f.d30]].filter((p) => p[1] !== null);
      return { label: s || "(none)", data: points.map((p) => ({ x: p[0], y: p[1] })),
               borderColor: colours[i % 5], backgroundColor: colours[i % 5] };
    }) },
    options: { scales: {
      x: { type: "linear", min: 0, max: 30, title: { display: true, text: "days after install" }, ticks: { stepSize: 5 } },
      y: { beginAtZero: true, max: 1, ticks: { callback: (v) => Math.round(v * 100) + "%" } } } } });

  draw("revenue", {
    type: "bar",
    data: { labels: days, datasets: [
      { label: "ad network", data: r.days.map((d) => d.revenue_network), backgroundColor: "#2f6fde" },
      { label: "house ads", data: r.days.map((d) => d.revenue_house), backgroundColor: "#e0b324" }] },
    options: { scales: { x: { stacked: true }, y: { stacked: true, beginAtZero: true } } } });

  const rows = r.ab.filter((c) => c.metric !== "revenue_per_device");
  draw("ab", {
    type: "bar",
    data: { labels: rows.map((c) => c.sample + " " + c.metric), datasets: [
      { label: "95% interval of the difference (points)", order: 2, data: rows.map((c) => [c.low * 100, c.high * 100]),
        backgroundColor: rows.map((c) => (c.significant ? "#17a35a" : "#9aa3b0")) },
      { type: "line", label: "difference", order: 1, data: rows.map((c) => c.diff * 100), showLine: false,
        pointRadius: 6, pointStyle: "rectRot", borderColor: "#1b2330", backgroundColor: "#1b2330" }] },
    options: { indexAxis: "x", scales: { y: { title: { display: true, text: "points" } } } } });

  const body = document.querySelector("#abtable tbody");
  body.replaceChildren(...r.ab.map((c) => {
    const tr = document.createElement("tr");
    const share = c.metric !== "revenue_per_device";
    const f = (v) => (share ? (v * 100).toFixed(1) + "%" : usd(v));
    const g = (v) => (share ? (v >= 0 ? "+" : "") + (v * 100).toFixed(1) + " pt" : (v >= 0 ? "+" : "") + usd(v));
    for (const [text, cls] of [[c.sample], [c.metric], [f(c.control) + " (n " + c.n_control + ")"], [f(c.value) + " (n " + c.n + ")"],
        [g(c.diff)], ["[" + g(c.low) + ", " + g(c.high) + "]"], [c.significant ? "real difference" : "noise", c.significant ? "sig" : "noise"]]) {
      const td = document.createElement("td");
      td.textContent = text;
      if (cls) td.className = cls;
      tr.append(td);
    }
    return tr;
  }));
  document.getElementById("status").textContent =
    "Days " + r.from + " to " + r.to + " · control " + (r.control || "(none)") + " · " + t.sessions + " sessions, " + t.devices + " devices";
}

async function load() {
  const q = new URLSearchParams();
  const from = document.getElementById("from").value, to = document.getElementById("to").value;
  if (from) q.set("from", from);
  if (to) q.set("to", to);
  const status = document.getElementById("status");
  status.textContent = "Loading…";
  try {
    const res = await fetch("/report.json?" + q.toString());
    if (!res.ok) throw new Error("the collector answered " + res.status);
    const r = await res.json();
    if (!from && r.from) document.getElementById("from").value = r.from;
    if (!to && r.to) document.getElementById("to").value = r.to;
    render(r);
  } catch (e) {
    status.textContent = "Cannot read the report: " + e.message;
  }
}

// A range in the page's address (/dashboard?from=2024-03-01&to=2024-03-31) fills the
// picker, so a view can be shared; the picker then puts its range in the address.
const given = new URLSearchParams(location.search);
for (const k of ["from", "to"]) {
  const v = given.get(k);
  if (v && /^\d{4}-\d{2}-\d{2}$/.test(v)) document.getElementById(k).value = v;
}
document.getElementById("range").addEventListener("submit", (e) => {
  e.preventDefault();
  const q = new URLSearchParams();
  for (const k of ["from", "to"]) if (document.getElementById(k).value) q.set(k, document.getElementById(k).value);
  history.replaceState(null, "", "?" + q.toString());
  load();
});
load();
