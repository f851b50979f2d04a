// SPDX-License-Identifier: MIT
// The functions of OpenSSL's libssl and libcrypto that the program calls itself, each passing the
// call on to the library, which is opened on the first call (see delay_loaded_library.h), as
// delay_loaded_curl.cpp does for libcurl. libcurl loads the same libraries for its own use; both
// end up calling one and the same copy. When a library cannot be opened, each function gives
// what OpenSSL gives when it cannot do the work.

#include "app/delay_loaded_library.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace quillmere {
namespace {

struct Crypto {
  decltype(&EVP_MD_fetch) mdFetch;
  decltype(&EVP_MD_free) mdFree;
  decltype(&EVP_MD_CTX_new) mdContextNew;
  decltype(&EVP_MD_CTX_free) mdContextFree;
  decltype(&EVP_DigestInit_ex2) digestInit;
  decltype(&EVP_DigestUpdate) digestUpdate;
  decltype(&EVP_DigestFinal_ex) digestFinal;
  decltype(&X509_STORE_CTX_get_error) storeContextGetError;
  decltype(&X509_STORE_CTX_set_error) storeContextSetError;
};

struct Ssl {
  decltype(&SSL_CTX_set_verify) contextSetVerify;
};

const Crypto* crypto() {
  static const Crypto* const functions = []() -> const Crypto* {
    static const DelayLoadedLibrary library(QUILLMERE_CRYPTO_SONAME);
    static Crypto found{};
    const bool complete = library.find("EVP_MD_fetch", found.mdFetch) &&
                          library.find("EVP_MD_free", found.mdFree) &&
                          library.find("EVP_MD_CTX_new", found.mdContextNew) &&
                          library.find("EVP_MD_CTX_free", found.mdContextFree) &&
                          library.find("EVP_DigestInit_ex2", found.digestInit) &&
                          library.find("EVP_DigestUpdate", found.digestUpdate) &&
                          library.find("EVP_DigestFinal_ex", found.digestFinal) &&
                          library.find("X509_STORE_CTX_get_error", found.storeContextGetError) &&
                          library.find("X509_STORE_CTX_set_error", found.storeContextSetError);
    return complete ? &found : nullptr;
  }();
  return functions;
}

const Ssl* ssl() {
  static const Ssl* const functions = []() -> const Ssl* {
    static const DelayLoadedLibrary library(QUILLMERE_SSL_SONAME);
    static Ssl found{};
    return library.find("SSL_CTX_set_verify", found.contextSetVerify) ? &found : nullptr;
  }();
  return functions;
}

// Calls `kFunction` of the library that `functions` opens with `arguments`; `failure` when the
// library is not there.
template <auto kFunction, typename Functions, typename Result, typename... Arguments>
Result call(const Functions* functions, Result failure, Arguments... arguments) {
  return functions != nullptr ? (functions->*kFunction)(arguments...) : failure;
}

template <auto kFunction, typename Functions, typename... Arguments>
void callIfLoaded(const Functions* functions, Arguments... arguments) {
  if (functions != nullptr) (functions->*kFunction)(arguments...);
}

}  // namespace
}  // namespace quillmere

using quillmere::call;
using quillmere::callIfLoaded;
using quillmere::crypto;
using quillmere::Crypto;
using quillmere::ssl;
using quillmere::Ssl;

extern "C" {

EVP_MD* EVP_MD_fetch(OSSL_LIB_CTX* library, const char* algorithm, const char* properties) {
  return call<&Crypto::mdFetch>(crypto(), static_cast<EVP_MD*>(nullptr), library, algorithm,
                                properties);
}

void EVP_MD_free(EVP_MD* md) { callIfLoaded<&Crypto::mdFree>(crypto(), md); }

EVP_MD_CTX* EVP_MD_CTX_new() {
  return call<&Crypto::mdContextNew>(crypto(), static_cast<EVP_MD_CTX*>(nullptr));
}

void EVP_MD_CTX_free(EVP_MD_CTX* context) {
  callIfLoaded<&Crypto::mdContextFree>(crypto(), context);
}

int EVP_DigestInit_ex2(EVP_MD_CTX* context, const EVP_MD* md, const OSSL_PARAM parameters[]) {
  return call<&Crypto::digestInit>(crypto(), 0, context, md, parameters);
}

int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t size) {
  return call<&Crypto::digestUpdate>(crypto(), 0, context, data, size);
}

int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest, unsigned int* size) {
  return call<&Crypto::digestFinal>(crypto(), 0, context, digest, size);
}

int X509_STORE_CTX_get_error(const X509_STORE_CTX* context) {
  return call<&Crypto::storeContextGetError>(crypto(), int{X509_V_ERR_UNSPECIFIED}, context);
}

void X509_STORE_CTX_set_error(X509_STORE_CTX* context, int error) {
  callIfLoaded<&Crypto::storeContextSetError>(crypto(), context, error);
}

void SSL_CTX_set_verify(SSL_CTX* context, int mode, SSL_verify_cb callback) {
  callIfLoaded<&Ssl::contextSetVerify>(ssl(), context, mode, callback);
}

}  // extern "C"
