/*
 * SetUp notes which top-level widgets already exist, pins the system date and makes a sample's
 * folders current. That sample is a new one per test, or one shared layout when the fixture is
 * built with sharedSample. TearDown destroys the window, deletes and reports any new top-level
 * windows, and restores the current folder, program folder, date and program-end state. Window
 * helpers, button state and table reads all use the folders made current by UseFolders.
 */
#include "support/WizardFixture.h"

#include "controls/ProgramEnd.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "tools/SampleData.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace q7test {

void WizardFixture::SetUp() {
  for (const QWidget *window : QApplication::topLevelWidgets()) m_windowsBefore.insert(window);
  ASSERT_TRUE(dir.isValid());
  savedFolder = QDir::currentPath();
  Tq7UpdateModuloForm::SetSystemDateForTests(QDate(2024, 4, 15));
  if (!m_sharedSample) {
    FreshFolders();
    return;
  }
  // A function-local static, so it is laid out once and outlives every test in the process.
  static QTemporaryDir shared;
  static bool laidOut = false;
  if (!laidOut) {
    q7sample::LayOutSampleData(shared.path() + QStringLiteral("/work"), shared.path() + QStringLiteral("/program"));
    laidOut = true;
  }
  UseFolders(shared.path() + QStringLiteral("/work"), shared.path() + QStringLiteral("/program"));
}

void WizardFixture::TearDown() {
  form.reset();
  // Widgets scheduled with deleteLater are only destroyed when their deferred-delete events are
  // delivered; without this step they would be reported as leaks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList leaked;
  for (QWidget *window : QApplication::topLevelWidgets()) {
    // Qt keeps one tool-tip label for the whole program, and the fields one
    // label for their notes: both live as long as the program.
    if (m_windowsBefore.count(window) != 0 || window->inherits("QTipLabel") ||
        window->objectName() == QLatin1String("q7FieldNote"))
      continue;
    leaked << QStringLiteral("%1 \"%2\"%3")
                  .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
                       window->isVisible() ? QStringLiteral(" (visible)") : QString());
    delete window;  // so the next test starts clean
  }
  EXPECT_TRUE(leaked.isEmpty()) << "top-level windows left behind: " << leaked.join(QStringLiteral(", ")).toStdString();
  QDir::setCurrent(savedFolder);
  q7::SetProgramFolderForTests(QString());
  Tq7UpdateModuloForm::SetSystemDateForTests(QDate());
  q7::ResetProgramEnd();
}

void WizardFixture::FreshFolders() {
  form.reset();
  // A new numbered subfolder on each call, so a test that asks again gets 2, then 3, and never
  // reuses a changed sample.
  const QString base = dir.path() + u'/' + QString::number(++m_layouts);
  q7sample::LayOutSampleData(base + QStringLiteral("/work"), base + QStringLiteral("/program"));
  UseFolders(base + QStringLiteral("/work"), base + QStringLiteral("/program"));
}

void WizardFixture::UseFolders(const QString &workFolder, const QString &programFolder) {
  // The old window is destroyed while its folders are still the current ones.
  form.reset();
  work = workFolder;
  program = programFolder;
  q7::SetProgramFolderForTests(program + u'/');
  QDir::setCurrent(work);
  // Cleared so that a program end triggered by an earlier window does not carry over to the new
  // one.
  q7::ResetProgramEnd();
  messages.Clear();
}

Tq7UpdateModuloForm &WizardFixture::Open(const QStringList &args, bool preview) {
  form = std::make_unique<Tq7UpdateModuloForm>(args, preview);
  return *form;
}

void WizardFixture::ShowActive() {
  form->show();
  QApplication::setActiveWindow(form.get());
  // A failed assertion here only leaves this function; the caller's test goes on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void WizardFixture::Type(QLineEdit *field, const QString &text) {
  field->clear();
  QTest::keyClicks(field, text);
}

std::string WizardFixture::Buttons() const {
  std::string s;
  // One letter per button, uppercase when enabled or shown: "aSf" means Back disabled, Next
  // enabled, Finish hidden.
  s += form->BAnterior032->isEnabled() ? 'A' : 'a';
  s += form->BSiguiente033->isEnabled() ? 'S' : 's';
  s += form->BGrabar001->isHidden() ? 'f' : 'F';
  return s;
}

void WizardFixture::Sql(const QString &file, const QString &sql) const {
  q7::Connection db(work + u'/' + file);
  db.Exec(sql);
}

QVariant WizardFixture::Value(const QString &file, const QString &sql) const {
  // Paths that start with '/' are used as they are; all others are taken relative to the working
  // folder.
  q7::Connection db(file.startsWith(u'/') ? file : work + u'/' + file);
  q7::Statement query(db, sql);
  if (!query.Step()) return {};
  // Blobs and integers keep their type; every other column type is read through ColumnText.
  if (query.ColumnType(0) == 4 /* SQLITE_BLOB */) return query.ColumnBlob(0);
  if (query.ColumnType(0) == 1 /* SQLITE_INTEGER */) return QVariant::fromValue(query.ColumnInt64(0));
  return query.ColumnText(0);
}

}  // namespace q7test
