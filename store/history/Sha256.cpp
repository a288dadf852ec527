#include "store/history/Sha256.h"

#include <QByteArray>

// The library's own SHA-256 routines, not its digest interface: that one
// loads the library's configuration file and its algorithm providers on first
// use, about 2 ms of every run's start for one fixed algorithm the program
// never asks to be chosen by configuration. The routines are the same code
// (with the processor's SHA instructions) without that set-up; the library
// marks them as its older interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace q7 {

struct Sha256::State {
  SHA256_CTX context{};
};

Sha256::Sha256() : m_state(std::make_unique<State>()) { SHA256_Init(&m_state->context); }

Sha256::~Sha256() = default;

void Sha256::Add(const void *data, std::size_t size) { SHA256_Update(&m_state->context, data, size); }

QString Sha256::Hex() {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256_Final(digest, &m_state->context);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), SHA256_DIGEST_LENGTH).toHex());
}

}  // namespace q7
