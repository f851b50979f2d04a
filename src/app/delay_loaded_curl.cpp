// SPDX-License-Identifier: MIT
// libcurl's functions as the program calls them, each passing the call on to libcurl, which is
// opened on the first call of any of them (see delay_loaded_library.h). The program links these
// in place of libcurl: libcurl and the twenty-odd libraries it needs are then loaded after the
// window shows rather than before. Each function's type is the one libcurl's header declares.
// When libcurl cannot be opened, each gives what libcurl gives when it cannot do the work, and
// curl_easy_strerror() says why it could not be opened.

#include "app/delay_loaded_library.h"

#include <curl/curl.h>

#include <cstdarg>
#include <string>

namespace quillmere {
namespace {

struct Curl {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_global_cleanup) globalCleanup;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_reset) easyReset;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_free) free;
  decltype(&curl_share_init) shareInit;
  decltype(&curl_share_setopt) shareSetopt;
  decltype(&curl_share_cleanup) shareCleanup;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_multi_wakeup) multiWakeup;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_url) url;
  decltype(&curl_url_set) urlSet;
  decltype(&curl_url_get) urlGet;
  decltype(&curl_url_cleanup) urlCleanup;
};

// Why libcurl cannot be used, once curl() found it so: what curl_easy_strerror() gives then, so
// that a failed exchange names the library and the dynamic linker's reason.
std::string& unavailableReason() {
  static std::string reason;
  return reason;
}

// All of libcurl's functions, or none when the library or any one of them is missing.
const Curl* curl() {
  static const Curl* const functions = []() -> const Curl* {
    static const DelayLoadedLibrary library(QUILLMERE_CURL_SONAME);
    static Curl found{};
    const bool complete =
        library.find("curl_global_init", found.globalInit) &&
        library.find("curl_global_cleanup", found.globalCleanup) &&
        library.find("curl_easy_init", found.easyInit) &&
        library.find("curl_easy_setopt", found.easySetopt) &&
        library.find("curl_easy_getinfo", found.easyGetinfo) &&
        library.find("curl_easy_reset", found.easyReset) &&
        library.find("curl_easy_cleanup", found.easyCleanup) &&
        library.find("curl_easy_strerror", found.easyStrerror) &&
        library.find("curl_free", found.free) && library.find("curl_share_init", found.shareInit) &&
        library.find("curl_share_setopt", found.shareSetopt) &&
        library.find("curl_share_cleanup", found.shareCleanup) &&
        library.find("curl_slist_append", found.slistAppend) &&
        library.find("curl_slist_free_all", found.slistFreeAll) &&
        library.find("curl_multi_init", found.multiInit) &&
        library.find("curl_multi_add_handle", found.multiAddHandle) &&
        library.find("curl_multi_remove_handle", found.multiRemoveHandle) &&
        library.find("curl_multi_perform", found.multiPerform) &&
        library.find("curl_multi_poll", found.multiPoll) &&
        library.find("curl_multi_info_read", found.multiInfoRead) &&
        library.find("curl_multi_wakeup", found.multiWakeup) &&
        library.find("curl_multi_cleanup", found.multiCleanup) &&
        library.find("curl_url", found.url) && library.find("curl_url_set", found.urlSet) &&
        library.find("curl_url_get", found.urlGet) &&
        library.find("curl_url_cleanup", found.urlCleanup);
    if (complete) return &found;
    unavailableReason() = "libcurl cannot be used (" +
                          (library.loaded() ? std::string(QUILLMERE_CURL_SONAME) +
                                                  " lacks a function that quillmere calls"
                                            : library.problem()) +
                          ")";
    return nullptr;
  }();
  return functions;
}

// Calls libcurl's `kFunction` with `arguments`; `failure` when libcurl is not there.
template <auto kFunction, typename Result, typename... Arguments>
Result call(Result failure, Arguments... arguments) {
  const Curl* functions = curl();
  return functions != nullptr ? (functions->*kFunction)(arguments...) : failure;
}

template <auto kFunction, typename... Arguments>
void callIfLoaded(Arguments... arguments) {
  if (const Curl* functions = curl()) (functions->*kFunction)(arguments...);
}

using FunctionPointer = void (*)();

}  // namespace
}  // namespace quillmere

using quillmere::call;
using quillmere::callIfLoaded;
using quillmere::Curl;
using quillmere::curl;
using quillmere::FunctionPointer;
using quillmere::unavailableReason;

extern "C" {

CURLcode curl_global_init(long flags) { return call<&Curl::globalInit>(CURLE_FAILED_INIT, flags); }

void curl_global_cleanup() { callIfLoaded<&Curl::globalCleanup>(); }

CURL* curl_easy_init() { return call<&Curl::easyInit>(static_cast<CURL*>(nullptr)); }

// libcurl reads an option's value as the type that the range of the option's number gives, so
// the value is read and passed on as that type.
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  va_list values;
  va_start(values, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = call<&Curl::easySetopt>(CURLE_FAILED_INIT, easy, option, va_arg(values, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = call<&Curl::easySetopt>(CURLE_FAILED_INIT, easy, option, va_arg(values, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result =
        call<&Curl::easySetopt>(CURLE_FAILED_INIT, easy, option, va_arg(values, FunctionPointer));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = call<&Curl::easySetopt>(CURLE_FAILED_INIT, easy, option, va_arg(values, curl_off_t));
  } else {
    result = call<&Curl::easySetopt>(CURLE_FAILED_INIT, easy, option, va_arg(values, void*));
  }
  va_end(values);
  return result;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  va_list values;
  va_start(values, info);
  void* const destination = va_arg(values, void*);
  va_end(values);
  return call<&Curl::easyGetinfo>(CURLE_FAILED_INIT, easy, info, destination);
}

void curl_easy_reset(CURL* easy) { callIfLoaded<&Curl::easyReset>(easy); }

void curl_easy_cleanup(CURL* easy) { callIfLoaded<&Curl::easyCleanup>(easy); }

const char* curl_easy_strerror(CURLcode code) {
  const Curl* functions = curl();
  return functions != nullptr ? functions->easyStrerror(code) : unavailableReason().c_str();
}

void curl_free(void* memory) { callIfLoaded<&Curl::free>(memory); }

CURLSH* curl_share_init() { return call<&Curl::shareInit>(static_cast<CURLSH*>(nullptr)); }

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  va_list values;
  va_start(values, option);
  CURLSHcode result;
  switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
      result = call<&Curl::shareSetopt>(CURLSHE_NOT_BUILT_IN, share, option, va_arg(values, int));
      break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
      result = call<&Curl::shareSetopt>(CURLSHE_NOT_BUILT_IN, share, option,
                                        va_arg(values, FunctionPointer));
      break;
    default:
      result = call<&Curl::shareSetopt>(CURLSHE_NOT_BUILT_IN, share, option, va_arg(values, void*));
      break;
  }
  va_end(values);
  return result;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
  return call<&Curl::shareCleanup>(CURLSHE_INVALID, share);
}

curl_slist* curl_slist_append(curl_slist* list, const char* line) {
  return call<&Curl::slistAppend>(static_cast<curl_slist*>(nullptr), list, line);
}

void curl_slist_free_all(curl_slist* list) { callIfLoaded<&Curl::slistFreeAll>(list); }

CURLM* curl_multi_init() { return call<&Curl::multiInit>(static_cast<CURLM*>(nullptr)); }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return call<&Curl::multiAddHandle>(CURLM_BAD_HANDLE, multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return call<&Curl::multiRemoveHandle>(CURLM_BAD_HANDLE, multi, easy);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return call<&Curl::multiPerform>(CURLM_BAD_HANDLE, multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                          int* ready) {
  return call<&Curl::multiPoll>(CURLM_BAD_HANDLE, multi, extra, extraCount, timeoutMs, ready);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  return call<&Curl::multiInfoRead>(static_cast<CURLMsg*>(nullptr), multi, queued);
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  return call<&Curl::multiWakeup>(CURLM_BAD_HANDLE, multi);
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return call<&Curl::multiCleanup>(CURLM_BAD_HANDLE, multi);
}

CURLU* curl_url() { return call<&Curl::url>(static_cast<CURLU*>(nullptr)); }

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  return call<&Curl::urlSet>(CURLUE_BAD_HANDLE, url, part, content, flags);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
  return call<&Curl::urlGet>(CURLUE_BAD_HANDLE, url, part, content, flags);
}

void curl_url_cleanup(CURLU* url) { callIfLoaded<&Curl::urlCleanup>(url); }

}  // extern "C"
