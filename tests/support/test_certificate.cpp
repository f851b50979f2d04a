// SPDX-License-Identifier: MIT
#include "support/test_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace quillmere::test {
namespace {

// Deleters let each unique_ptr free its OpenSSL object on every return path, the early failure
// returns below included.
struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct ObjectFree {
  void operator()(ASN1_OBJECT* object) const { ASN1_OBJECT_free(object); }
};
struct OctetStringFree {
  void operator()(ASN1_OCTET_STRING* string) const { ASN1_OCTET_STRING_free(string); }
};
using Extension = std::unique_ptr<X509_EXTENSION, ExtensionFree>;

// The extension is freed when this returns, whether or not it was added; a null extension, which
// each builder below gives on failure, counts as failure without calling OpenSSL, and -1 appends
// it after any already present.
bool addExtension(X509* certificate, Extension extension) {
  return extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Issuer and subject in the context are both this certificate, since it signs itself; the extended
// key usage value clientAuth limits the key to client authentication, so a verifier checking a
// server certificate can turn it down.
Extension clientUseExtension(X509* certificate) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  char value[] = "clientAuth";
  return Extension(X509V3_EXT_conf_nid(nullptr, &context, NID_ext_key_usage, value));
}

Extension subjectAltNameExtension(X509* certificate, const std::string& names) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  return Extension(X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, names.c_str()));
}

// The third argument of X509_EXTENSION_create_by_OBJ is 1, marking the extension critical, so a
// verifier that does not know this object identifier must reject the certificate; OBJ_txt2obj with
// 1 accepts only the dotted numeric form.
Extension unknownCriticalExtension() {
  std::unique_ptr<ASN1_OBJECT, ObjectFree> object(OBJ_txt2obj("1.3.6.1.4.1.55555.7.1", 1));
  std::unique_ptr<ASN1_OCTET_STRING, OctetStringFree> data(ASN1_OCTET_STRING_new());
  static const unsigned char kNull[] = {0x05, 0x00};
  // Any failed allocation or copy gives null, which addExtension turns into a failed certificate.
  if (object == nullptr || data == nullptr || ASN1_OCTET_STRING_set(data.get(), kNull, 2) != 1) {
    return nullptr;
  }
  return Extension(X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 1, data.get()));
}

// Version value 2 is X.509 v3, the version that may carry extensions; the validity bounds are
// offsets in seconds from now, and the issuer is copied from the subject so the certificate is
// self-issued; the && chain stops at the first step that fails.
bool describe(X509* certificate, EVP_PKEY* key, const CertificateOptions& options) {
  X509_NAME* name = X509_get_subject_name(certificate);
  const auto* commonName = reinterpret_cast<const unsigned char*>(options.commonName.c_str());
  return X509_set_version(certificate, 2) == 1 &&
         ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1 &&
         X509_gmtime_adj(X509_getm_notBefore(certificate), options.validFrom.count()) != nullptr &&
         X509_gmtime_adj(X509_getm_notAfter(certificate), options.validUntil.count()) != nullptr &&
         X509_set_pubkey(certificate, key) == 1 &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) == 1 &&
         X509_set_issuer_name(certificate, name) == 1;
}

}  // namespace

// Each optional extension is added only while every earlier step has succeeded; any failure, or a
// failed signature, returns a default TestCertificate with both pointers empty, and the partly
// built key and certificate are freed with made.
TestCertificate makeSelfSignedCertificate(const CertificateOptions& options) {
  TestCertificate made{std::unique_ptr<X509, X509Free>(X509_new()),
                       std::unique_ptr<EVP_PKEY, EvpPkeyFree>(EVP_EC_gen("P-256"))};
  X509* certificate = made.certificate.get();
  bool ok = certificate != nullptr && made.key != nullptr &&
            describe(certificate, made.key.get(), options);
  if (ok && options.clientUseOnly) ok = addExtension(certificate, clientUseExtension(certificate));
  if (ok && !options.subjectAltName.empty()) {
    ok = addExtension(certificate, subjectAltNameExtension(certificate, options.subjectAltName));
  }
  if (ok && options.unknownCriticalExtension) {
    ok = addExtension(certificate, unknownCriticalExtension());
  }
  // X509_sign gives the signature's length, and 0 on failure.
  if (!ok || X509_sign(certificate, made.key.get(), EVP_sha256()) == 0) return {};
  return made;
}

// The PEM text is written to a memory BIO and copied out with its explicit length, since the BIO's
// buffer is not NUL-terminated; a failed allocation or write gives an empty string.
std::string certificatePem(X509* certificate) {
  struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
  };
  const std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (bio == nullptr || PEM_write_bio_X509(bio.get(), certificate) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace quillmere::test
