// The guard rails of the window: a year that would move the books backward
// or beyond next year is asked before "&Finalizar" writes it ("&No" writes
// nothing and goes back to the year), a period that ends before it starts
// stays on its page with a note beside its end date, and the hotel's current
// date outside the period says why. The system date is 15 April 2024; the
// sample's books stand in 2024.
#include "controls/FieldNote.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "controls/ProgramEnd.h"
#include "support/WizardFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class WizardGuardsTest : public q7test::WizardFixture {
 protected:
  QString FocusName() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>");
  }
  // The note shown beside a field.
  static QString Note() { return q7::CurrentFieldNote(); }

 public:  // the cases' steps call these
  // A key pressed in the year field, as the focus leaves it.
  void KeyInYear(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form->YearField(), key, mods);
  }
  // The bytes of every table file of the working and the program folder.
  std::map<QString, QByteArray> TableFiles() const {
    std::map<QString, QByteArray> files;
    for (const QString &root : {work, program}) {
      QDirIterator it(root, {QStringLiteral("*.dat"), QStringLiteral("*.DAT")}, QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) files[file.fileName()] = file.readAll();
      }
    }
    return files;
  }
  bool RestorePointKept() const {
    return !QDir(work + QStringLiteral("/q7Folder/Respaldos")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
  }
};

TEST_F(WizardGuardsTest, AYearThatMovesTheBooksFarIsAskedAndNoWritesNothing) {
  const struct {
    const char *name;
    QStringList args;
    const char *shown;  // beside the year field
    const char *typed;
    const char *question;
    QString file, sql;
    const char *before, *after;
  } cases[] = {
      {"Contabilidad, 3834 for 2024",
       {"2", "DEMO"},
       "Ejercicio actual: 2024",
       "3834",
       "Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 3834 (",
       QStringLiteral("DataSistema/q7CEmpresas.dat"),
       QStringLiteral("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'"),
       "2024-01-01",
       "3834-01-01"},
      {"Nómina, one year back",
       {"3"},
       "Año actual: 2024",
       "2023",
       "Las 3 listas de períodos de nómina pasarán de 2024 a 2023 (1 año hacia atrás). ¿Desea continuar?",
       QStringLiteral("DataSistema/q7Nominas.dat"),
       QStringLiteral("SELECT FNO_ANOCURSO FROM q7Nominas WHERE FNO_CODIGO = 1"),
       "2024",
       "2023"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    Open(c.args);
    ShowActive();
    TTarvoNumberEdit *year = form->YearField();
    const QLabel *shown = form->ModulePage == 1 ? form->LEjercicioActual : form->LAnoNominaActual;
    EXPECT_EQ(shown->text(), S(c.shown));
    Type(year, S(c.typed));
    for (int i = 0; i < 3 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();

    messages.Answer(q7::MbNo);
    form->BGrabar001->click();
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(messages.Messages()[0].type, q7::MsgType::Confirmation);
    EXPECT_EQ(messages.Messages()[0].buttons, unsigned(q7::MbYes | q7::MbNo));
    EXPECT_TRUE(messages.Messages()[0].text.startsWith(S(c.question))) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Messages()[0].text.endsWith(S(". ¿Desea continuar?")));
    // Back at the year, nothing written, not even a restore point.
    EXPECT_EQ(FocusName(), year->objectName());
    EXPECT_TRUE(form->PanelFinal->isHidden());
    EXPECT_FALSE(q7::ProgramEndRequested());
    EXPECT_EQ(Text(c.file, c.sql), S(c.before));
    EXPECT_FALSE(RestorePointKept());

    messages.Clear();
    for (int i = 0; i < 3 && form->BGrabar001->isHidden(); ++i) form->BSiguiente033->click();
    messages.Answer(q7::MbYes);
    form->BGrabar001->click();
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_FALSE(form->PanelFinal->isHidden());
    EXPECT_EQ(Text(c.file, c.sql), S(c.after));
  }
}

TEST_F(WizardGuardsTest, YearsAPersonExpectsAreNotAsked) {
  for (const char *typed : {"2024", "2025"}) {
    SCOPED_TRACE(typed);
    FreshFolders();
    Open({"2", "DEMO"});
    Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S(typed));
    form->BSiguiente033->click();
    form->BGrabar001->click();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    EXPECT_FALSE(form->PanelFinal->isHidden());
  }
}

// A year of 0, which the save refuses, is refused at the year field however
// the person leaves it: the focus stays in the field, the note says why, and
// nothing is written (every table file byte for byte as it was, no restore
// point). An emptied field stands for 0 too.
TEST_F(WizardGuardsTest, AYearOfZeroStaysInItsFieldAndNothingIsWritten) {
  const QString noYearZero = S("No existe el año 0: escriba un año de 1 a 9999");
  const struct {
    const char *name;
    QStringList args;
    const char *typed;
    std::function<void(WizardGuardsTest &)> leave;
    QString note;
  } cases[] = {
      {"Contabilidad, Tab", {"2", "DEMO"}, "0", [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_Tab); }, noYearZero},
      {"Contabilidad, Enter", {"2", "DEMO"}, "0", [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_Return); }, noYearZero},
      {"Contabilidad, Alt+S",
       {"2", "DEMO"},
       "0",
       [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_S, Qt::AltModifier); },
       noYearZero},
      {"Contabilidad, \"&Siguiente\" clicked",
       {"2", "DEMO"},
       "0",
       [](WizardGuardsTest &t) { QTest::mouseClick(t.form->BSiguiente033, Qt::LeftButton); },
       noYearZero},
      {"Contabilidad, emptied, Tab",
       {"2", "DEMO"},
       "",
       [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_Tab); },
       noYearZero},
      {"Contabilidad, \"0000\", Enter",
       {"2", "DEMO"},
       "0000",
       [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_Return); },
       noYearZero},
      {"Nómina, \"&Finalizar\" clicked",
       {"3"},
       "0",
       [](WizardGuardsTest &t) { QTest::mouseClick(t.form->BGrabar001, Qt::LeftButton); },
       S("Debe estar entre 1900 y 9999")},
      {"Nómina, Alt+F",
       {"3"},
       "0",
       [](WizardGuardsTest &t) { t.KeyInYear(Qt::Key_F, Qt::AltModifier); },
       S("Debe estar entre 1900 y 9999")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    const std::map<QString, QByteArray> before = TableFiles();
    Open(c.args);
    ShowActive();
    TTarvoNumberEdit *year = form->YearField();
    ASSERT_NE(year, nullptr);
    ASSERT_EQ(FocusName(), year->objectName());
    // The year shown selected with the keys and deleted, then the new one typed.
    QTest::keyClick(year, Qt::Key_End);
    QTest::keyClick(year, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(year, Qt::Key_Delete);
    QTest::keyClicks(year, S(c.typed));
    c.leave(*this);
    QTest::qWait(250);  // an accelerator clicks after its animation
    EXPECT_EQ(FocusName(), year->objectName());
    EXPECT_EQ(Note(), c.note);
    EXPECT_EQ(q7::CurrentFieldNoteOwner(), year);
    EXPECT_EQ(year->text(), S(c.typed)) << "the text stays as typed, to be put right";
    EXPECT_TRUE(form->PanelFinal->isHidden());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    form.reset();  // every table closed before the files are read
    EXPECT_TRUE(TableFiles() == before);
    EXPECT_FALSE(RestorePointKept());
  }
}

// A date field emptied is no date the save can store: "&Siguiente" gives the
// focus back to it with a note (so "&Finalizar" is never reached with it),
// and nothing is written.
TEST_F(WizardGuardsTest, AnEmptiedDateStaysInItsFieldAndNothingIsWritten) {
  const struct {
    const char *name;
    QStringList args;
    int pagesBefore;  // "&Siguiente" to reach the date's page
    const char *field;
  } cases[] = {
      {"Administrativo, start of the period", {"1", "001"}, 2, "EFechaInicio"},
      {"Alimentos && Bebidas, end of the period", {"4"}, 0, "EFechaFinalFood"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    const std::map<QString, QByteArray> before = TableFiles();
    Open(c.args);
    ShowActive();
    for (int i = 0; i < c.pagesBefore; ++i) form->BSiguiente033->click();
    auto *date = form->findChild<TTarvoDateEdit *>(S(c.field));
    ASSERT_NE(date, nullptr);
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_Delete);  // entry selected the whole date
    ASSERT_EQ(date->text(), QString());
    QTest::mouseClick(form->BSiguiente033, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(FocusName(), date->objectName());
    EXPECT_EQ(Note(), S("Escriba una fecha: día/mes/año"));
    EXPECT_TRUE(form->PanelFinal->isHidden());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    form.reset();
    EXPECT_TRUE(TableFiles() == before);
    EXPECT_FALSE(RestorePointKept());
  }
}

// A period typed backwards (01/05/2024 to 01/01/2024) keeps its page; the end date has the focus and the note says why.
TEST_F(WizardGuardsTest, AReversedPeriodStaysOnItsPage) {
  const struct {
    const char *name;
    QStringList args;
    int pagesBefore;  // "&Siguiente" to reach the period page
    const char *start;
    const char *end;
    QTabWidget *Tq7UpdateModuloForm::*pages;
  } cases[] = {
      {"Administrativo",
       {"1", "001"},
       2,
       "EFechaInicio",
       "EFechaFinal",
       &Tq7UpdateModuloForm::PageControlAdministrativo},
      {"Alimentos && Bebidas", {"4"}, 0, "EFechaIniFood", "EFechaFinalFood", &Tq7UpdateModuloForm::PageControlFood},
      {"Hotelería", {"5"}, 0, "EFechaIniHotel", "EFechaHastaHotel", &Tq7UpdateModuloForm::PageControlHotel},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.args);
    ShowActive();
    for (int i = 0; i < c.pagesBefore; ++i) form->BSiguiente033->click();
    const int periodPage = (form.get()->*c.pages)->currentIndex();
    Type(form->Field<TTarvoDateEdit>(c.start), S("01/05/2024"));
    Type(form->Field<TTarvoDateEdit>(c.end), S("01/01/2024"));
    form->Field<TTarvoDateEdit>(c.end)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTest::qWait(250);
    EXPECT_EQ((form.get()->*c.pages)->currentIndex(), periodPage);
    EXPECT_EQ(FocusName(), form->Field<TTarvoDateEdit>(c.end)->objectName());
    EXPECT_EQ(Note(), S("La fecha final debe ser igual o posterior a la inicial (01/05/2024)"));
    EXPECT_TRUE(messages.Texts().isEmpty());
    // Corrected, the walk goes on.
    Type(form->Field<TTarvoDateEdit>(c.end), S("31/05/2024"));
    if (c.args[0] == QLatin1String("5")) Type(form->Field<TTarvoDateEdit>("EFechaActualHotel"), S("15/05/2024"));
    form->BSiguiente033->click();
    EXPECT_EQ((form.get()->*c.pages)->currentIndex(), periodPage + 1);
  }
}

TEST_F(WizardGuardsTest, TheHotelCurrentDateOutsideThePeriodSaysWhy) {
  Open({"5"});
  ShowActive();
  form->Field<TTarvoDateEdit>("EFechaActualHotel")->setFocus();
  Type(form->Field<TTarvoDateEdit>("EFechaActualHotel"), S("01/06/2024"));
  QTest::keyClick(form->Field<TTarvoDateEdit>("EFechaActualHotel"), Qt::Key_Tab);
  EXPECT_EQ(FocusName(), QStringLiteral("EFechaActualHotel"));
  EXPECT_EQ(Note(), S("La fecha actual debe estar dentro del período (01/04/2024 – 30/04/2024)"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << "a note, never a box";
}

// Pictures of the accounting year page and of the notes, for a person to look
// at (not a check); with Q7_SCREENSHOT_DIR set.
TEST_F(WizardGuardsTest, Screenshots) {
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  if (shots.isEmpty()) GTEST_SKIP() << "Q7_SCREENSHOT_DIR not set";
  QDir().mkpath(shots);
  // The window with the note drawn where it floats over it.
  const auto save = [&](const char *name) {
    QApplication::processEvents();
    QPixmap shot = form->grab();
    for (QWidget *top : QApplication::topLevelWidgets()) {
      if (top->objectName() != QLatin1String("q7FieldNote") || !top->isVisible()) continue;
      QPainter painter(&shot);
      painter.drawPixmap(form->mapFromGlobal(top->pos()), top->grab());
    }
    shot.save(shots + u'/' + QLatin1String(name));
  };
  Open({"2", "DEMO"});
  ShowActive();
  Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("3834"));
  save("guards_accounting_year.png");

  Open({"2", "DEMO"});
  ShowActive();
  Type(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), S("0"));
  QTest::keyClick(form->Field<TTarvoNumberEdit>("EAnoPeriodo"), Qt::Key_Tab);
  QTest::qWait(50);
  save("guards_year_zero.png");

  Open({"4"});
  ShowActive();
  form->Field<TTarvoDateEdit>("EFechaFinalFood")->clear();
  QTest::mouseClick(form->BSiguiente033, Qt::LeftButton);
  save("guards_empty_date.png");

  Open({"4"});
  ShowActive();
  Type(form->Field<TTarvoDateEdit>("EFechaIniFood"), S("01/05/2024"));
  Type(form->Field<TTarvoDateEdit>("EFechaFinalFood"), S("01/01/2024"));
  form->BSiguiente033->click();
  save("guards_reversed_period.png");

  Open({"5"});
  ShowActive();
  form->Field<TTarvoDateEdit>("EFechaActualHotel")->setFocus();
  Type(form->Field<TTarvoDateEdit>("EFechaActualHotel"), S("01/06/2024"));
  QTest::keyClick(form->Field<TTarvoDateEdit>("EFechaActualHotel"), Qt::Key_Tab);
  save("guards_hotel_note.png");
}

}  // namespace
