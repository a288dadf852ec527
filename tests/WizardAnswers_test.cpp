// Answers recorded in a run typed by a person and replayed on a copy of the
// same working folder give the same tables, record for record, and the same
// installation log. The interactive run is driven with real key events and
// clicks on a shown window; the replay judges and saves the same answers
// without any window.
#include "modules/Registry.h"
#include "controls/LibrarySettings.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "modules/AnswersReplay.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "store/moduledata/Answers.h"
#include "store/sqlite/Sqlite.h"
#include "support/WizardFixture.h"
#include "wizard/WizardAnswers.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class WizardAnswersTest : public q7test::WizardFixture {
 protected:
  QWidget *Focused() const { return QApplication::focusWidget(); }

  // Types into the focused control, one key per character (accents too).
  void Keys(const QString &text) {
    for (QChar c : text) {
      const char16_t u = c.toUpper().unicode();
      const auto key = Qt::Key(u < 0x100 ? int(u) : int(Qt::Key_unknown));
      QTest::sendKeyEvent(QTest::Click, Focused(), key, QString(c), Qt::NoModifier);
    }
  }
  void Press(Qt::Key key) { QTest::keyClick(Focused(), key); }
  // A wizard button by its accelerator, waiting for the click to land.
  void Alt(Qt::Key letter, const std::function<bool()> &done) {
    QTest::keyClick(Focused(), letter, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor(done));
  }
  void Next() {
    QTabWidget *pages = form->PControlModulos->currentWidget()->findChild<QTabWidget *>();
    const int outer = form->PControlModulos->currentIndex();
    const int before = pages ? pages->currentIndex() : -1;
    Alt(Qt::Key_S,
        [&] { return form->PControlModulos->currentIndex() != outer || (pages && pages->currentIndex() != before); });
  }
  void Finish() {
    Alt(Qt::Key_F, [&] { return !form->PanelFinal->isHidden(); });
  }
  void Click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }
  // A radio button is chosen by a click on its round box.
  void Choose(QRadioButton *radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }

  // The interactive run: the window on screen, the answers recorded at
  // "&Finalizar".
  void Interactive(const QStringList &args, const std::function<void()> &walk) {
    answersFile = dir.path() + QStringLiteral("/respuestas.ini");
    QFile::remove(answersFile);
    Open(args);
    ASSERT_FALSE(q7::ProgramEndRequested());
    q7::RecordAnswersAtSave(*form, answersFile);
    ShowActive();
    walk();
    ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
    ASSERT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    form.reset();
  }

  // The replay on a fresh copy of the sample, as the interactive run found it,
  // without a window.
  void Replay(const QStringList &args) {
    const q7::AnswersRead read = q7::ReadAnswersFile(answersFile, q7::ModuleNumbers());
    ASSERT_EQ(read.status, q7::AnswersRead::Read);
    FreshFolders();
    if (prepare) prepare();
    q7::AnswersReplayStyle style;
    style.writeDate = [](int serial) { return q7::DateText(serial); };
    style.decimalMark = q7::LocaleSettings().decimalSeparator;
    const q7::AnswersReplayOutcome result = q7::ReplayAnswersWithoutWindow(args, false, read.answers, style);
    for (const q7::AnswerProblem &p : result.problems) ADD_FAILURE() << q7::ProblemLine(p).toStdString();
    EXPECT_FALSE(result.failed) << result.failure.toStdString() << messages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(result.saved);
  }

  // Every record of every table and every other file of the working and
  // program folders, with the folders' own paths taken out.
  std::map<QString, QString> Contents() const {
    std::map<QString, QString> all;
    for (const QString &root : {work, program}) {
      QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        // Restore points are named by the time of their save.
        if (path.contains(QLatin1String("/q7Folder/Respaldos/"))) continue;
        const QString name =
            (root == work ? QStringLiteral("work") : QStringLiteral("program")) + path.mid(root.size());
        if (path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive) && IsTable(path)) {
          all[name] = Records(path);
        } else {
          QFile file(path);
          EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
          all[name] = QString::fromLatin1(file.readAll().toHex())
                          .replace(QString::fromLatin1(work.toLatin1().toHex()), QStringLiteral("<work>"));
        }
      }
    }
    return all;
  }
  static bool IsTable(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16).startsWith("SQLite format 3");
  }
  static QString Records(const QString &path) {
    q7::Connection db(path);
    QString out;
    q7::Statement tables(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList names;
    while (tables.Step()) names << tables.ColumnText(0);
    for (const QString &table : names) {
      q7::Statement rows(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
      while (rows.Step()) {
        out += table + u':';
        for (int c = 0; c < rows.ColumnCount(); ++c)
          out +=
              u'|' + (rows.ColumnType(c) == 4 ? QString::fromLatin1(rows.ColumnBlob(c).toHex()) : rows.ColumnText(c));
        out += u'\n';
      }
    }
    return out;
  }

  void ExpectSameResult(const std::map<QString, QString> &interactive) {
    const std::map<QString, QString> replayed = Contents();
    EXPECT_EQ(replayed.size(), interactive.size());
    for (const auto &[name, content] : interactive) {
      const auto it = replayed.find(name);
      if (it == replayed.end()) {
        ADD_FAILURE() << "missing after the replay: " << name.toStdString();
        continue;
      }
      EXPECT_EQ(it->second.toStdString(), content.toStdString()) << name.toStdString();
    }
  }

  QString Answer(const QString &key) const {
    const q7::AnswersRead read = q7::ReadAnswersFile(answersFile, q7::ModuleNumbers());
    for (const q7::AnswerValue &v : read.answers.fields)
      if (v.key == key) return v.value;
    return QStringLiteral("<none>");
  }

  // Records a run, checks what the file holds, replays it on a fresh copy
  // and compares every file.
  void RecordAndReplay(const QStringList &args, const std::function<void()> &walk,
                       const std::map<QString, QString> &expected) {
    if (prepare) prepare();
    const std::map<QString, QString> untouched = Contents();
    Interactive(args, walk);
    if (HasFatalFailure()) return;
    const std::map<QString, QString> interactive = Contents();
    EXPECT_NE(interactive, untouched);
    for (const auto &[key, value] : expected)
      EXPECT_EQ(Answer(key).toStdString(), value.toStdString()) << key.toStdString();
    Replay(args);
    ExpectSameResult(interactive);
  }

  QString answersFile;
  // Changes the sample before each of the two runs.
  std::function<void()> prepare;
};

TEST_F(WizardAnswersTest, AdministrativoReplaysAsTyped) {
  // The company's address starts empty, so the memo is typed from its start.
  prepare = [&] { Sql(QStringLiteral("sempresas.dat"), QStringLiteral("UPDATE sempresas SET FE_DIRECCION1 = ''")); };
  RecordAndReplay({"1"},
                  [&] {
                    // The preparation puts the focus on the first field.
                    Keys(S("900.555.111-2"));
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Return);
                    Keys(S("Calle 5 Nº 10"));
                    QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);  // a new line
                    Keys(S("Piso 2"));
                    Press(Qt::Key_Return);  // leaves the memo
                    Keys(S("José Núñez"));
                    Next();
                    Next();
                    Keys(S("01/05/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("31/05/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("Mayo"));
                    Next();
                    Keys(S("I.T.B.M.S."));
                    Press(Qt::Key_Return);
                    Keys(S("7.5"));
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Space);  // CBActivo1: off
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Down);  // CBTipoImpuesto2: the next item
                    Next();
                    Click(form->Field<QCheckBox>("CheckZonas"));
                    Click(form->Field<QCheckBox>("CheckRellenarZona"));
                    Finish();
                  },
                  {{"ENitEmpre", S("900.555.111-2")},
                   {"EDirEmpre", S("Calle 5 Nº 10\nPiso 2")},
                   {"ERepreEmpre", S("José Núñez")},
                   {"EFechaInicio", S("2024-05-01")},
                   {"EFechaFinal", S("2024-05-31")},
                   {"ENombreImpuesto1", S("I.T.B.M.S.")},
                   {"EAlicuota1", S("7.5")},
                   {"CBActivo1", S("0")},
                   // Shown as stored (the code on, its filling off), then clicked.
                   {"CheckZonas", S("0")},
                   {"CheckRellenarZona", S("1")},
                   {"ComboPaises", S("<none>")}});
}

TEST_F(WizardAnswersTest, ContabilidadReplaysYearAndIncludedPriceIndexYear) {
  RecordAndReplay(
      {"2"},
      [&] {
        Keys(S("2025"));
        Next();
        Click(form->BIncluir009);  // 2025, the year after the last stored
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focused() == static_cast<QWidget *>(form->IndexMonths[0]); }));
        Keys(S("160.5"));
        Press(Qt::Key_Return);
        Keys(S("161.25"));
        Press(Qt::Key_Return);
        Click(form->ToolButton5);  // "Guardar"
        ASSERT_FALSE(form->BIncluir009->isChecked());
        Finish();
      },
      {{"EAnoPeriodo", S("2025")}});
  const q7::AnswersRead read = q7::ReadAnswersFile(answersFile, q7::ModuleNumbers());
  // "Incluir" stored the year shown, 2024, again unchanged: only 2025 is new.
  ASSERT_EQ(read.answers.priceIndexYears.size(), 1);
  EXPECT_EQ(read.answers.priceIndexYears[0].year, S("2025"));
  EXPECT_EQ(read.answers.priceIndexYears[0].months.value(1).value, S("161.25"));
}

// 2026 is beyond next year (the system date is in 2024): the person is asked,
// says "&Si", and the file records that very move, so the replay makes it.
TEST_F(WizardAnswersTest, NominaReplaysTheYear) {
  RecordAndReplay(
      {"3"},
      [&] {
        Keys(S("2026"));
        Press(Qt::Key_Return);
        messages.Answer(q7::MbYes);
        Finish();
        ASSERT_EQ(messages.Texts().size(), 1);
        EXPECT_TRUE(messages.Texts()[0].startsWith(S("Las 3 listas de períodos de nómina pasarán de 2024 a 2026")));
        messages.Clear();
      },
      {{"EAnoNomina", S("2026")}});
  const q7::AnswersRead read = q7::ReadAnswersFile(answersFile, q7::ModuleNumbers());
  ASSERT_EQ(read.answers.confirmations.size(), 1);
  EXPECT_EQ(read.answers.confirmations[0].key, S("EAnoNomina"));
  EXPECT_EQ(read.answers.confirmations[0].value, S("2024->2026"));
}

TEST_F(WizardAnswersTest, AlimentosReplaysPeriodServicesAndCodes) {
  RecordAndReplay({"4"},
                  [&] {
                    Keys(S("01/06/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("30/06/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("Junio"));
                    Press(Qt::Key_Return);
                    Keys(S("Propina"));
                    Press(Qt::Key_Return);
                    Keys(S("12.5"));
                    Press(Qt::Key_Return);
                    Press(Qt::Key_Space);  // CheckBServ1
                    Next();
                    Press(Qt::Key_Space);  // chkCodigo1 has the focus: off
                    Click(form->Field<QCheckBox>(QStringLiteral("CheckRellenarF%1").arg(3)));
                    Finish();
                  },
                  {{"EFechaIniFood", S("2024-06-01")},
                   {"EDescripPFood", S("Junio")},
                   {"EAlicuotaServMesa", S("12.5")},
                   {"chkCodigo1", S("0")}});
}

TEST_F(WizardAnswersTest, HoteleriaReplaysPeriodCurrentDateAndCodes) {
  RecordAndReplay({"5"},
                  [&] {
                    Keys(S("Marzo"));
                    Press(Qt::Key_Return);
                    Keys(S("01/03/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("31/03/2024"));
                    Press(Qt::Key_Return);
                    Keys(S("20/03/2024"));
                    Press(Qt::Key_Return);
                    Next();
                    Press(Qt::Key_Space);  // CheckTemporada has the focus: off
                    Click(form->Field<QCheckBox>("CheckHabita"));
                    Finish();
                  },
                  {{"EFechaActualHotel", S("2024-03-20")}, {"CheckTemporada", S("0")}, {"CheckHabita", S("0")}});
}

TEST_F(WizardAnswersTest, InstallationRunWithLogReplaysCountryFilesAndLog) {
  RecordAndReplay({"1", "INT", "LOG"},
                  [&] {
                    Choose(form->RadioBP[0]);  // Colombia
                    Next();
                    Click(form->Field<TTarvoEdit>("ETelefEmpre"));
                    Keys(S("555-1234"));
                    for (int page = 1; page <= 4; ++page) Next();
                    Finish();
                  },
                  {{"ComboPaises", S("Colombia")}});
  EXPECT_TRUE(QFile::exists(work + QStringLiteral("/q7Folder/LOGINSTALL.txt")));
}

}  // namespace
