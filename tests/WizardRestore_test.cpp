// "&Finalizar" through the window with its restore point: a preview
// (--dry-run) leaves every file as it was, bytes and times, and shows the
// summary the save then writes; the save keeps its final message with the
// summary below; and the undo gives every file back byte for byte, for each
// module and for an installation run.
#include "controls/ProgramEnd.h"
#include "controls/TarvoNumberEdit.h"
#include "controls/TarvoEdit.h"
#include "store/StoreError.h"
#include "store/history/RestorePoint.h"
#include "store/history/Undo.h"
#include "support/WizardFixture.h"
#include "wizard/WizardSummary.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

struct FileState {
  QByteArray bytes;
  int mode = 0;
  qint64 mtimeNs = 0;
};

class WizardRestoreTest : public q7test::WizardFixture {
 public:
  // Every file of the working and program folders but the restore points.
  std::map<QString, FileState> Snapshot() const {
    std::map<QString, FileState> files;
    for (const QString &root : {work, program}) {
      QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/q7Folder/Respaldos/"))) continue;
        QFile file(path);
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        FileState state;
        if (file.open(QIODevice::ReadOnly)) state.bytes = file.readAll();
        state.mode = static_cast<int>(st.st_mode & 07777);
        state.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        files[path] = state;
      }
    }
    return files;
  }

  // Differences in content and permission bits (and, when asked, times).
  static QStringList Differences(const std::map<QString, FileState> &a, const std::map<QString, FileState> &b,
                                 bool times) {
    QStringList out;
    for (const auto &[path, state] : a) {
      const auto other = b.find(path);
      if (other == b.end())
        out << QStringLiteral("gone: ") + path;
      else if (other->second.bytes != state.bytes || other->second.mode != state.mode ||
               (times && other->second.mtimeNs != state.mtimeNs))
        out << QStringLiteral("changed: ") + path;
    }
    for (const auto &[path, state] : b)
      if (!a.count(path)) out << QStringLiteral("new: ") + path;
    return out;
  }

  void WalkAndSave() {
    for (int i = 0; i < 6 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();
    ASSERT_FALSE(form->BGrabar001->isHidden());
    form->BGrabar001->click();
  }

  QString SummaryShown() const {
    const auto *label = form->findChild<QLabel *>(QStringLiteral("LResumen"));
    return label && !label->isHidden() ? label->text() : QString();
  }
};

struct Case {
  const char *name;
  QStringList args;
  std::function<void(WizardRestoreTest &)> setUp;   // before the run, in the folders
  std::function<void(Tq7UpdateModuloForm &)> fill;  // on the pages
  const char *summaryHas;                           // a line the summary holds
};

const Case kCases[] = {
    {"Administrativo",
     {"1", "001"},
     {},
     [](Tq7UpdateModuloForm &f) { q7test::WizardFixture::Type(f.Field<TTarvoEdit>("ENitEmpre"), S("900.555.111-2")); },
     "sempresas.dat: N.I.T: "},
    {"Contabilidad",
     {"2", "DEMO"},
     {},
     [](Tq7UpdateModuloForm &f) { q7test::WizardFixture::Type(f.Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025")); },
     "q7CEmpresas.dat: DEMO, ejercicio 2024 → 2025"},
    {"Nómina",
     {"3"},
     {},
     [](Tq7UpdateModuloForm &f) { q7test::WizardFixture::Type(f.Field<TTarvoNumberEdit>("EAnoNomina"), S("2025")); },
     "q7Nominas.dat: 3 listas de períodos de nómina para 2024 → 2025"},
    {"Alimentos && Bebidas", {"4"}, {}, [](Tq7UpdateModuloForm &) {}, "→ «Abril»"},
    {"Hotelería", {"5"}, {}, [](Tq7UpdateModuloForm &) {}, "Última auditoría: "},
    // An installation run with a replaced destination (LEEME.TXT), new ones
    // (CUENTAS.DAT, the reports) and a read-only one (BALANCE.SPR), and the log.
    {"installation run",
     {"2", "INT", "LOG"},
     [](WizardRestoreTest &t) {
       QDir().mkpath(t.work + QStringLiteral("/Reportes"));
       QFile old(t.work + QStringLiteral("/Reportes/BALANCE.SPR"));
       ASSERT_TRUE(old.open(QIODevice::WriteOnly));
       old.write("[Reporte]\r\nTitulo=anterior\r\n");
       old.close();
       old.setPermissions(QFile::ReadOwner | QFile::ReadGroup);
       QFile notes(t.work + QStringLiteral("/LEEME.TXT"));
       ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
       notes.write("Notas anteriores\r\n");
     },
     [](Tq7UpdateModuloForm &f) {
       f.BSiguiente033->click();  // the country chosen
       q7test::WizardFixture::Type(f.Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
     },
     "archivos instalados, 1 de sólo lectura"},
    // A list line that sends a copy outside the working folder: the copy is
    // made, the summary says the undo leaves it, and the rest is undone.
    {"installation copying outside the working folder",
     {"2", "INT", "LOG"},
     [](WizardRestoreTest &t) {
       ASSERT_TRUE(QDir().mkpath(t.work + QStringLiteral("/../afuera")));
       QFile list(t.work + QStringLiteral("/q7Folder/Install.txt"));
       ASSERT_TRUE(list.open(QIODevice::Append));
       list.write("LEEME.TXT,..\\afuera\\,Notas fuera\r\n");
     },
     [](Tq7UpdateModuloForm &f) {
       f.BSiguiente033->click();
       q7test::WizardFixture::Type(f.Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
     },
     "1 copiado(s) fuera de la carpeta de trabajo: «q7UpdateModulo --undo» no los deshace"},
};

TEST_F(WizardRestoreTest, PreviewWritesNothingThenTheSaveShowsTheSameSummaryAndUndoGivesEveryFileBack) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    if (c.setUp) c.setUp(*this);
    const auto before = Snapshot();

    // The preview: the wizard as usual, "&Finalizar" shows what would change.
    Open(c.args, true);
    ASSERT_FALSE(q7::ProgramEndRequested());
    c.fill(*form);
    WalkAndSave();
    // The caption says it for the whole run, the country chosen included.
    EXPECT_TRUE(form->windowTitle().contains(S("vista previa, no se guardará nada")))
        << form->windowTitle().toStdString();
    // And on the page itself, which no window manager shortens; the panel
    // ends without the check of a save.
    const auto *banner = form->findChild<QLabel *>(S("LVistaPrevia"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->text(), S("Vista previa: no se guardará nada"));
    EXPECT_TRUE(form->Image1->isHidden());
    const auto *mark = form->findChild<QLabel *>(S("ImageVistaPrevia"));
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isHidden());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_FALSE(form->PanelFinal->isHidden());
    EXPECT_EQ(form->LMensaje->text().toStdString(), PreviewMessage(form->ModuleName).toStdString());
    const q7::ChangeSummary preview = form->LastSummary;
    EXPECT_TRUE(preview.Text().contains(S(c.summaryHas))) << preview.Text().toStdString();
    EXPECT_TRUE(SummaryShown().contains(S(c.summaryHas)));
    form.reset();
    EXPECT_EQ(Differences(before, Snapshot(), true).join(u'\n').toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/q7Folder/Respaldos")));

    // The save: its final message word for word, the same summary below it.
    Open(c.args);
    c.fill(*form);
    WalkAndSave();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_TRUE(form->LMensaje->text().startsWith(S("Se guardaron los datos exitosamente, ya puede inicializar el")));
    EXPECT_EQ(form->findChild<QLabel *>(S("LVistaPrevia")), nullptr);
    EXPECT_FALSE(form->Image1->isHidden());
    EXPECT_TRUE(form->LMensaje->text().endsWith(S("Módulo ") + q7::DisplayText(form->ModuleName) + u'.'));
    EXPECT_EQ(form->LastSummary.Text().toStdString(), preview.Text().toStdString());
    EXPECT_EQ(SummaryShown().toStdString(), (S("• ") + preview.Lines().join(S("\n• "))).toStdString());
    form.reset();
    const auto after = Snapshot();
    EXPECT_FALSE(Differences(before, after, false).isEmpty());
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].summary.Text().toStdString(), preview.Text().toStdString());
    EXPECT_TRUE(points[0].afterRecorded);

    // The undo: every file as it was, bytes and permission bits.
    const q7::UndoResult undone = q7::UndoLatest(work, false);
    EXPECT_EQ(undone.outcome, q7::UndoResult::Outcome::Done);
    EXPECT_EQ(Differences(before, Snapshot(), false).join(u'\n').toStdString(), "");
  }
}

// Every write of a run lands in the run's one restore point, made before the
// first of them; a run that writes nothing leaves none. --undo after each
// sequence gives back exactly the state before the run it takes back.
TEST_F(WizardRestoreTest, EachRunKeepsOneRestorePointForEverythingItWrote) {
  // Contabilidad, a new price-index year typed and stored with "Guardar".
  auto storeYear = [](WizardRestoreTest &t) {
    t.form->BSiguiente033->click();
    ASSERT_EQ(t.form->PageControContabilidad->currentIndex(), 1);
    t.form->BIncluir009->click();
    Type(t.form->IndexMonths[0], S("201"));
    t.form->ToolButton5->click();
    ASSERT_TRUE(t.messages.Texts().isEmpty()) << t.messages.Texts().join(u'|').toStdString();
  };
  const struct {
    const char *name;
    std::function<void(WizardRestoreTest &)> run;  // one run, from Open on
    int points;                                    // restore points the run leaves
    int exitStatus;
    std::function<void(WizardRestoreTest &)> prepare = {};  // the folders before the runs
  } cases[] = {
      {"a price-index year, then the save",
       [&](WizardRestoreTest &t) {
         t.Open({"2", "DEMO"});
         Type(t.form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2027"));
         storeYear(t);
         // The point is there before "&Finalizar", and the save joins it.
         EXPECT_EQ(q7::ListRestorePoints(t.work).size(), 2);
         t.form->BGrabar001->click();
         EXPECT_TRUE(t.SummaryShown().contains(S("q7CIndPrec.dat: I.P.C. de 2025 incluido")))
             << t.SummaryShown().toStdString();
         EXPECT_TRUE(t.SummaryShown().contains(S("q7CEmpresas.dat: DEMO, ejercicio 2026 → 2027")));
       },
       1, q7::ExitSaved},
      {"a price-index year, then \"&Cancelar\"",
       [&](WizardRestoreTest &t) {
         t.Open({"2", "DEMO"});
         storeYear(t);
         t.messages.Answer(q7::MbYes);
         t.form->BCancelar002->click();
         ASSERT_EQ(t.messages.Texts().size(), 1);
         EXPECT_TRUE(t.messages.Texts()[0].contains(S("ya grabó se queda grabado (q7CIndPrec.dat: I.P.C. de 2025")) &&
                     t.messages.Texts()[0].contains(S("q7UpdateModulo --undo")))
             << t.messages.Texts()[0].toStdString();
       },
       1, q7::ExitLeft},
      {"an installation run: a price-index year, another country, then the save",
       [&](WizardRestoreTest &t) {
         t.Open({"2", "INT", "LOG"});
         t.form->BSiguiente033->click();  // the country proposed
         storeYear(t);
         // Back to the country page: the point made for the year now takes
         // the other country's files too.
         for (int i = 0; i < 4 && !t.form->RadioBP[0]->isVisibleTo(t.form.get()); ++i) t.form->BAnterior032->click();
         ASSERT_TRUE(t.form->RadioBP[0]->isVisibleTo(t.form.get()));
         for (QRadioButton *radio : t.form->RadioBP)
           if (radio->text() == S("Colombia")) radio->setChecked(true);
         t.WalkAndSave();
         EXPECT_TRUE(t.SummaryShown().contains(S("1 de sólo lectura"))) << t.SummaryShown().toStdString();
       },
       1, q7::ExitSaved,
       [](WizardRestoreTest &t) {
         // A read-only report, replaced on the copy's second try, which
         // leaves the chosen country's source read-only until the undo.
         QDir().mkpath(t.work + QStringLiteral("/Reportes"));
         QFile old(t.work + QStringLiteral("/Reportes/BALANCE.SPR"));
         ASSERT_TRUE(old.open(QIODevice::WriteOnly));
         old.write("[Reporte]\r\nTitulo=anterior\r\n");
         old.close();
         old.setPermissions(QFile::ReadOwner | QFile::ReadGroup);
       }},
      {"a save refused before it wrote",
       [&](WizardRestoreTest &t) {
         t.Open({"2", "DEMO"});
         Type(t.form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("0"));
         t.WalkAndSave();
         EXPECT_EQ(t.messages.Texts(), QStringList{S("No se pudo grabar la tabla q7CEmpresas.dat.")});
       },
       0, q7::ExitFailed},
      {"the values that stand already",
       [&](WizardRestoreTest &t) {
         t.Open({"2", "DEMO"});
         Type(t.form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2026"));
         t.WalkAndSave();
         EXPECT_FALSE(t.form->LastChanged);
         EXPECT_EQ(t.SummaryShown(), S("No hubo que cambiar nada: todo estaba ya como se pide."));
       },
       0, q7::ExitSaved},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    if (c.prepare) c.prepare(*this);
    // An earlier run whose save must stay the one --undo takes when this run
    // leaves nothing to undo.
    Open({"2", "DEMO"});
    Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2026"));
    WalkAndSave();
    ASSERT_TRUE(form->LastChanged);
    form.reset();
    q7::ResetProgramEnd();
    messages.Clear();
    const auto before = Snapshot();

    c.run(*this);
    // A failed save keeps the window: leaving it then ends with the failure's status.
    const int status = q7::ProgramEndRequested() ? q7::ProgramEndStatus()
                                                 : (form->SaveFailed ? form->LeavingStatus() : int(q7::ExitSaved));
    EXPECT_EQ(status, c.exitStatus);
    form.reset();
    q7::ResetProgramEnd();
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    ASSERT_EQ(points.size(), 1 + c.points);
    if (c.points == 0) {
      EXPECT_EQ(Differences(before, Snapshot(), true).join(u'\n').toStdString(), "");
      continue;
    }
    EXPECT_TRUE(points[0].afterRecorded);
    // The run's point takes back everything the run wrote, and nothing else.
    EXPECT_EQ(q7::UndoLatest(work, false).outcome, q7::UndoResult::Outcome::Done);
    EXPECT_EQ(Differences(before, Snapshot(), false).join(u'\n').toStdString(), "");
  }
}

TEST_F(WizardRestoreTest, NoRestorePointNoSave) {
  const struct {
    const char *name;
    const char *file;  // written where the restore points go
    const char *content;
    const char *failAt;  // or the point fails at this stage of its making
    const char *cause;   // what the message's detail says
  } cases[] = {
      {"their folder cannot be made", "q7Folder/Respaldos", "", nullptr, "No se puede crear la carpeta de respaldos"},
      {"an undo is unfinished", "q7Folder/Respaldos/deshacer-en-curso.json", R"({"target":"a","own":"b"})", nullptr,
       "q7UpdateModulo --undo"},
      // Its copies taken, its manifest cannot be written.
      {"it fails once its copies are taken", nullptr, nullptr, "restore-point:manifest-written", "disco lleno"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    if (c.file) {
      QDir().mkpath(QFileInfo(work + u'/' + S(c.file)).absolutePath());
      QFile blocker(work + u'/' + S(c.file));
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      blocker.write(c.content);
      blocker.close();
    }
    q7::SetRestorePointHookForTests([&c](const QString &step) {
      if (c.failAt && step == QLatin1String(c.failAt)) throw q7::StoreError(S(c.cause));
    });
    const auto before = Snapshot();
    Open({"2", "DEMO"});
    Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("2025"));
    WalkAndSave();
    ASSERT_EQ(messages.Texts(), QStringList{S("No se pudo grabar la tabla q7CEmpresas.dat.")});
    const QString cause = messages.Messages().first().cause;
    EXPECT_TRUE(cause.contains(S("punto de restauración")) && cause.contains(S(c.cause))) << cause.toStdString();
    EXPECT_EQ(form->LeavingStatus(), q7::ExitFailed);
    EXPECT_TRUE(form->PanelFinal->isHidden());
    form.reset();
    // Nothing else than the answers of the run, kept for its replay.
    const qsizetype at = cause.indexOf(QStringLiteral("--answers "));
    ASSERT_GE(at, 0) << cause.toStdString();
    ASSERT_TRUE(QFile::remove(cause.mid(at + 10))) << cause.toStdString();
    q7::SetRestorePointHookForTests({});
    EXPECT_EQ(Differences(before, Snapshot(), true).join(u'\n').toStdString(), "");
  }
}

// Pictures of the final panel with the summary, after a save and after a
// preview, for a person to look at (not a check); with Q7_SCREENSHOT_DIR set.
TEST_F(WizardRestoreTest, ScreenshotsOfTheSummary) {
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  if (shots.isEmpty()) GTEST_SKIP() << "Q7_SCREENSHOT_DIR not set";
  QDir().mkpath(shots);
  const struct {
    const char *file;
    QStringList args;
    bool preview;
  } shots_[] = {{"summary_saved", {"2", "INT", "LOG"}, false},
                {"summary_preview", {"2", "INT", "LOG"}, true},
                {"summary_preview_food", {"4"}, true}};
  for (const auto &shot : shots_) {
    Open(shot.args, shot.preview);
    form->show();
    if (shot.args.value(1) == QLatin1String("INT")) {
      form->BSiguiente033->click();
      Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("3834"));
    }
    WalkAndSave();
    QApplication::processEvents();
    form->grab().save(shots + u'/' + S(shot.file) + QStringLiteral(".png"));
    form.reset();
  }
}

}  // namespace
