#pragma once
// A file system layer for SQLite that fails one chosen write, sync,
// truncation, removal or sync of a removed file's folder with a chosen error
// (a full disk, an I/O error), so a test can stop a save at each step it
// takes on disk. While it lives it is SQLite's
// default layer, so every connection the program opens goes through it; it
// passes everything else to the real layer.
namespace q7test {

class FailingVfs {
 public:
  FailingVfs();
  ~FailingVfs();
  FailingVfs(const FailingVfs &) = delete;
  FailingVfs &operator=(const FailingVfs &) = delete;

  // The n-th operation from now on (1 = the next) fails with the SQLite
  // result code `code`; 0 fails nothing.
  void FailAt(int n, int code);
  // The n-th operation and every later one fail, as a disk that fills up and
  // stays full; FailAt(0, ...) ends it.
  void FailFrom(int n, int code);
  // Operations seen since the last FailAt.
  int Operations() const;
  // Whether the chosen operation has been reached and failed.
  bool Failed() const;
};

}  // namespace q7test
