/*
 * Runs HTTP transfers from the caller's own loop. Start checks the address, sets up one curl
 * handle and files its Transfer under a new id. Poll lets curl move data, turns each completed
 * handle into a WebResponse and frees that handle; Take or Cancel then drops the record. The
 * transfers map keeps a request until it is taken or cancelled, byHandle only while curl works on
 * it. Neither map is locked, so calls on one client must not overlap.
 */
#include "platform/web/WebClient.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/web/CurlLibrary.h"

#include <algorithm>
#include <map>

namespace platform {

namespace {

// curl holds this object's address as its write target, so the object must not move while the
// transfer runs; the map therefore owns it through a unique_ptr.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // kept alive for curl (POSTFIELDS does not copy)
    std::string response;
    size_t maxBytes = 0;
    bool tooLarge = false;
    bool finished = false;
    WebResponse result;
};

// The cap is tested before appending, so the buffer never passes it: with a cap of 262144 and
// 262000 bytes held, 144 more fit but a block of 200 is refused whole.
size_t OnData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (t->response.size() + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    t->response.append(data, bytes);
    return bytes;
}

}  // namespace

struct WebClient::Impl {
    CURLM* multi = nullptr;
    RequestId next = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    std::map<CURL*, RequestId> byHandle;

    // Serves running and finished requests alike; an unknown id does nothing. The handle leaves
    // the multi before it is cleaned up, and the header list is freed last because curl uses it
    // without copying.
    void Remove(RequestId id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        Transfer& t = *it->second;
        if (t.easy) {
            curl::MultiRemove(multi, t.easy);
            byHandle.erase(t.easy);
            curl::EasyCleanup(t.easy);
        }
        curl::SlistFreeAll(t.headers);
        transfers.erase(it);
    }
};

// The current engine context's client (its transfers end with the context).
struct WebClient::Slot {
    WebClient client;
};
WebClient& WebClient::Get() {
    return Engine::Current().Get<Slot>().client;
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {
    curl::GlobalInit(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl::MultiInit();
}

WebClient::~WebClient() {
    std::vector<RequestId> ids;
    // Ids are collected first, since Remove erases from the map this loop walks.
    for (auto& [id, t] : impl_->transfers) ids.push_back(id);
    for (RequestId id : ids) impl_->Remove(id);
    if (impl_->multi) curl::MultiCleanup(impl_->multi);
    curl::GlobalCleanup();
}

WebClient::RequestId WebClient::Start(const WebRequestDef& def, std::string* error) {
    std::string why;
    if (!IsAllowedUrl(def.url, &why)) {
        if (error) *error = why;
        return 0;
    }
    if (!impl_->multi) {
        if (error) *error = "the web client could not start";
        return 0;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = curl::EasyInit();
    if (!t->easy) {
        if (error) *error = "the web client could not start a request";
        return 0;
    }
    t->maxBytes = def.maxResponseBytes;
    t->body = def.body;
    CURL* e = t->easy;
    curl::SetPointer(e, CURLOPT_URL, def.url.c_str());
    curl::SetPointer(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl::SetLong(e, CURLOPT_FOLLOWLOCATION, 0L);
    // "" turns every proxy off, the environment's included.
    if (IsLoopbackUrl(def.url)) curl::SetPointer(e, CURLOPT_PROXY, "");
    curl::SetLong(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::SetLong(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using process signals for its timeouts, which would be unsafe with several
    // threads.
    curl::SetLong(e, CURLOPT_NOSIGNAL, 1L);
    curl::SetLong(e, CURLOPT_CONNECTTIMEOUT_MS, def.connectTimeoutMs);
    curl::SetLong(e, CURLOPT_TIMEOUT_MS, def.timeoutMs);
    curl::SetWriteFunction(e, &OnData);
    curl::SetPointer(e, CURLOPT_WRITEDATA, t.get());
    curl::SetPointer(e, CURLOPT_USERAGENT, "TankFoundry/" TF_VERSION);
    if (def.method == WebMethod::Post) {
        curl::SetLong(e, CURLOPT_POST, 1L);
        curl::SetPointer(e, CURLOPT_POSTFIELDS, t->body.c_str());
        // An explicit size lets a body containing zero bytes go out whole instead of ending at the
        // first one.
        curl::SetOffset(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
        // No "Expect: 100-continue" round trip for bodies over 1 kB.
        t->headers = curl::SlistAppend(t->headers, "Expect:");
    }
    for (const auto& [name, value] : def.headers)
        t->headers = curl::SlistAppend(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl::SetPointer(e, CURLOPT_HTTPHEADER, t->headers);
    // Transfer has no destructor that frees curl objects, so a refused handle and its headers are
    // released by hand here. No id has been used up yet.
    if (curl::MultiAdd(impl_->multi, e) != CURLM_OK) {
        curl::SlistFreeAll(t->headers);
        curl::EasyCleanup(e);
        if (error) *error = "the web client could not queue the request";
        return 0;
    }
    const RequestId id = impl_->next++;
    impl_->byHandle[e] = id;
    impl_->transfers[id] = std::move(t);
    return id;
}

void WebClient::Poll(int waitMs) {
    if (!impl_->multi || impl_->byHandle.empty()) return;
    int running = 0;
    // The first pass lets new requests open their sockets, giving the wait something to watch; the
    // pass after it handles what arrived.
    if (waitMs > 0) {
        curl::MultiPerform(impl_->multi, &running);
        curl::MultiPoll(impl_->multi, waitMs);
    }
    curl::MultiPerform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* m = curl::MultiInfoRead(impl_->multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto h = impl_->byHandle.find(m->easy_handle);
        if (h == impl_->byHandle.end()) continue;
        Transfer& t = *impl_->transfers.at(h->second);
        long status = 0;
        curl::GetLong(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.result.status = status;
        t.result.body = std::move(t.response);
        // Copied out now because the message is no longer valid once its handle leaves the multi.
        const CURLcode code = m->data.result;
        // Tested first: hitting the cap also makes curl report a write error, which would hide the
        // real cause.
        if (t.tooLarge) {
            t.result.error = "answer larger than " + std::to_string(t.maxBytes) + " bytes";
        } else if (code != CURLE_OK) {
            t.result.error = curl::Describe(code);
        } else if (status < 200 || status > 299) {
            t.result.error = "HTTP status " + std::to_string(status);
        } else {
            // A 204 lands here, while a 302 fails as "HTTP status 302" because redirects are not
            // followed.
            t.result.ok = true;
        }
        if (t.tooLarge) t.result.body.clear();
        t.finished = true;
        // Done with the connection: the handle goes now, the result stays until taken.
        curl::MultiRemove(impl_->multi, t.easy);
        impl_->byHandle.erase(h);
        curl::EasyCleanup(t.easy);
        // Null tells a later Remove to skip the curl calls already made here.
        t.easy = nullptr;
    }
}

bool WebClient::IsFinished(RequestId id) const {
    auto it = impl_->transfers.find(id);
    return it != impl_->transfers.end() && it->second->finished;
}

std::optional<WebResponse> WebClient::Take(RequestId id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end() || !it->second->finished) return std::nullopt;
    // Moved out before Remove destroys the Transfer; a second Take of the same id yields none.
    WebResponse r = std::move(it->second->result);
    impl_->Remove(id);
    return r;
}

void WebClient::Cancel(RequestId id) {
    impl_->Remove(id);
}

// Finished requests still waiting to be taken are not counted.
size_t WebClient::inFlight() const {
    return impl_->byHandle.size();
}

}  // namespace platform
