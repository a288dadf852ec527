#include "store/history/Sha256.h"

#include "store/StoreError.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace q7 {

Sha256::Sha256() : m_ctx(EVP_MD_CTX_new()) {
  if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(m_ctx);
    throw StoreError(QStringLiteral("No se puede calcular SHA-256"));
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(m_ctx); }

void Sha256::Add(const void *data, std::size_t size) { EVP_DigestUpdate(m_ctx, data, size); }

QString Sha256::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(m_ctx, digest, &length);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toHex());
}

}  // namespace q7
