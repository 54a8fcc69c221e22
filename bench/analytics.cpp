// Costs of the usage recorder: finishing a session (record built, serialised, put in
// the outbox in the save) and a frame of the service hub with a request in flight
// against the same frame with none. The request goes to a loopback socket that takes
// the connection and never answers, so it stays in flight for the whole run.
#include "ServicesHub.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/QVServices.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

// A listening loopback socket that never accepts: connections complete in the
// kernel's backlog and then wait.
struct SilentPort {
    int fd = -1, port = 0;
    SilentPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 16);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~SilentPort() { close(fd); }
};

// A session of three games, some events and impressions, finished and queued.
void BM_SessionEndBuildsAndQueuesTheRecord(benchmark::State& state) {
    tfbench::ServicesHub h;
    AnalyticsManager& am = *h.hub->analyticsManager;
    AdData ad;
    ad.revenue = 0.01f;
    ad.network_name = "local";
    ad.ad_unit_id = "local-interstitial";
    for (auto _ : state) {
        state.PauseTiming();
        am.outbox().Clear();
        am.SessionStart();
        for (int g = 0; g < 3; ++g) {
            am.OnGameStarted(g + 1);
            am.OnGameFinished(g % 2 == 0);
            am.InterstitialShow();
            am.AddImpression(AdKind::Interstitial, ad);
        }
        state.ResumeTiming();
        am.SessionEnd();
    }
}
BENCHMARK(BM_SessionEndBuildsAndQueuesTheRecord)->Unit(benchmark::kMicrosecond);

// One frame of the hub; with range(0) = 1 a post is in flight the whole time.
void BM_HubFrame(benchmark::State& state) {
    SilentPort silent;
    tfbench::ServicesHub h;
    RequestManager& r = *h.hub->requestManager;
    r.timeoutMs = 3600 * 1000;
    if (state.range(0) == 1)
        r.SendPost("http://127.0.0.1:" + std::to_string(silent.port) + "/v6/analytics/session",
                   "{}", nullptr);
    for (auto _ : state) h.scene.Frame(1.f / 60.f);
    state.counters["in_flight"] = double(r.pending());
}
BENCHMARK(BM_HubFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
