#pragma once
// libcurl, opened when the first web request is made (see CurlLibrary.cpp for why).
//
// The engine is not linked against libcurl and defines none of libcurl's own functions:
// the web client calls these instead. Each forwards to the library's function found with
// dlsym, or, when libcurl.so.4 cannot be opened, answers as curl does when it cannot
// start (no handles, an error code). The option setters are typed, one per kind of value
// curl reads for an option, so a wrong argument type is a compile error rather than a
// value read wrongly through curl's variadic setter.
#include <curl/curl.h>

namespace platform::curl {

CURLcode GlobalInit(long flags);
void GlobalCleanup();

CURL* EasyInit();
void EasyCleanup(CURL* easy);
CURLcode SetLong(CURL* easy, CURLoption option, long value);
CURLcode SetOffset(CURL* easy, CURLoption option, curl_off_t value);
// Strings, slists and the write callback's user pointer.
CURLcode SetPointer(CURL* easy, CURLoption option, const void* value);
CURLcode SetWriteFunction(CURL* easy, curl_write_callback callback);
CURLcode GetLong(CURL* easy, CURLINFO info, long* out);
const char* Describe(CURLcode code);

CURLM* MultiInit();
CURLMcode MultiCleanup(CURLM* multi);
CURLMcode MultiAdd(CURLM* multi, CURL* easy);
CURLMcode MultiRemove(CURLM* multi, CURL* easy);
CURLMcode MultiPerform(CURLM* multi, int* running);
CURLMcode MultiPoll(CURLM* multi, int timeoutMs);
CURLMsg* MultiInfoRead(CURLM* multi, int* left);

curl_slist* SlistAppend(curl_slist* list, const char* text);
void SlistFreeAll(curl_slist* list);

}  // namespace platform::curl
