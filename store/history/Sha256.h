#pragma once
// A SHA-256 computed as bytes stream past, through the system's crypto
// library (which uses the processor's SHA instructions): a copy hashes what it
// copies, so no file is read a second time for its hash. No widget header here.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace q7 {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;

  void Add(const void *data, std::size_t size);
  void Add(const QByteArray &bytes) { Add(bytes.constData(), static_cast<std::size_t>(bytes.size())); }
  // Lower-case hex of everything added; ends the hash.
  QString Hex();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace q7
