// SPDX-License-Identifier: MIT
#include "curl_poster.h"

#include "service_messages.h"

namespace quillmere {

// The translation request's header lines come first, then the extra ones. If an append fails, the
// list is freed and handle_ reset, so post() returns false. If curl_easy_init itself failed, no
// options are set.
CurlFormPoster::CurlFormPoster(std::string url, std::string form,
                               std::vector<std::string> extraHeaderLines)
    : url_(std::move(url)), form_(std::move(form)), handle_(curl_easy_init()) {
  std::vector<std::string> lines = translationHeaderLines(url_);
  lines.insert(lines.end(), extraHeaderLines.begin(), extraHeaderLines.end());
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* extended = curl_slist_append(list, line.c_str());
    if (extended == nullptr) {
      curl_slist_free_all(list);
      handle_.reset();
      return;
    }
    list = extended;
  }
  headers_.reset(list);
  if (!handle_) return;
  CURL* handle = handle_.get();
  curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
  // libcurl does not copy POSTFIELDS and reads form_ in place, so form_ must stay unchanged. The
  // size is given explicitly, so the form is not measured up to a null byte.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, form_.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers_.get());
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 15000L);
  // Stops libcurl from using signals for its time-outs.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlFormPoster::appendBody);
  // The write callback receives `this`, which is why the poster must not be copied or moved.
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
}

// body_ is cleared first, so a failed post never leaves an older answer behind; any status but 200
// counts as failure even with a body.
bool CurlFormPoster::post() {
  body_.clear();
  if (!handle_ || curl_easy_perform(handle_.get()) != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
  return status == 200;
}

size_t CurlFormPoster::appendBody(char* data, size_t size, size_t count, void* poster) {
  static_cast<CurlFormPoster*>(poster)->body_.append(data, size * count);
  // Returning the full byte count tells libcurl every byte was taken; any other count would abort
  // the transfer.
  return size * count;
}

}  // namespace quillmere
