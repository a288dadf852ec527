// main of the unit tests, which open no window: a QCoreApplication only, so
// they build and run without the widget libraries (and under the sanitizers
// without a display).
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
