// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <string>

namespace quillmere {

// Lets a TLS connection through despite four certificate problems: an unknown or untrusted
// issuer, a certificate not meant for a server, a name that does not match the host, and a
// certificate not yet valid or expired. Every other verification failure still fails it.
void acceptListedCertificateProblems(CURL* easy);

// Lets a TLS connection through only when the certificate chain leads to one of the authorities
// in `caFile` (PEM; empty: the system's store, and only the file's authorities otherwise), names
// the host and is within its dates.
void verifyCertificatesFully(CURL* easy, const std::string& caFile);

}  // namespace quillmere
