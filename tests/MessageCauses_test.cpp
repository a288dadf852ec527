// Messages of the window that say what went wrong: the text stays the one
// the program always showed, the detail names the file and the reason, and
// the same line goes to standard error. Each case breaks one table of a fresh
// sample folder the way a machine breaks it.
#include "controls/ProgramEnd.h"
#include "store/sqlite/Sqlite.h"
#include "support/WizardFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class MessageCausesTest : public q7test::WizardFixture {
 public:
  // Another program holding a table: an exclusive lock until the case ends.
  std::optional<q7::Connection> holder;
};

TEST_F(MessageCausesTest, PreparationFailuresGiveTheFileAndWhy) {
  const QString init = S("Error al inicializar la aplicación.");
  struct Case {
    const char *what;
    QStringList args;
    std::function<void(MessageCausesTest &)> breakIt;
    QString text, cause;
  } const cases[] = {
      {"price-index table missing",
       {"2"},
       [](MessageCausesTest &t) { QFile::remove(t.work + QStringLiteral("/DataSistema/q7CIndPrec.dat")); },
       init,
       S("No existe el archivo DataSistema/q7CIndPrec.dat.")},
      {"company table not a table",
       {"2"},
       [](MessageCausesTest &t) {
         QFile file(t.work + QStringLiteral("/DataSistema/q7CEmpresas.dat"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write("CODIGO;PERIODOS\r\nDEMO;\r\n");
       },
       init,
       S("El archivo DataSistema/q7CEmpresas.dat no es una tabla.")},
      {"demonstration company missing",
       {"2"},
       [](MessageCausesTest &t) {
         t.Sql(QStringLiteral("DataSistema/q7CEmpresas.dat"), QStringLiteral("DELETE FROM q7CEmpresas"));
       },
       S("No existe empresa DEMO en esta contabilidad."),
       S("La tabla DataSistema/q7CEmpresas.dat no tiene el registro DEMO.")},
      {"settings column missing",
       {"1"},
       [](MessageCausesTest &t) {
         t.Sql(QStringLiteral("DataDemo/DATA/ssistema.dat"),
               QStringLiteral("ALTER TABLE ssistema DROP COLUMN IMPUESTO1"));
       },
       init,
       S("A la tabla DataDemo/DATA/ssistema.dat le falta la columna IMPUESTO1.")},
      {"settings table held by another program",
       {"4"},
       [](MessageCausesTest &t) {
         t.holder.emplace(t.work + QStringLiteral("/EMPRE002/DATA/q7Config.dat"));
         t.holder->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
       },
       init,
       S("El archivo EMPRE002/DATA/q7Config.dat está bloqueado por otro programa.")},
      {"data folder missing",
       {"1"},
       [](MessageCausesTest &t) { QDir(t.work + QStringLiteral("/DataDemo")).removeRecursively(); },
       init,
       S("No existe la carpeta DataDemo.")},
  };
  for (const Case &c : cases) {
    FreshFolders();
    c.breakIt(*this);
    testing::internal::CaptureStderr();
    Open(c.args);
    const std::string err = testing::internal::GetCapturedStderr();
    holder.reset();
    EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitFailed) << c.what;
    ASSERT_EQ(messages.Messages().size(), 1) << c.what;
    const q7test::RecordedMessage &m = messages.Messages().first();
    EXPECT_EQ(m.type, q7::MsgType::Error) << c.what;
    EXPECT_EQ(m.text.toStdString(), c.text.toStdString()) << c.what;
    EXPECT_EQ(m.cause.toStdString(), c.cause.toStdString()) << c.what;
    EXPECT_EQ(err, (S("Error: ") + c.text + S(" (") + c.cause + S(")\n")).toStdString()) << c.what;
  }
}

// A price-index table without its VALORES column: the page says what it
// could not read and why, never the engine's text with a full path.
TEST_F(MessageCausesTest, PriceIndexPageMissingValuesColumn) {
  Sql(QStringLiteral("DataSistema/q7CIndPrec.dat"), QStringLiteral("ALTER TABLE q7CIndPrec DROP COLUMN VALORES"));
  Open({"2"});
  ASSERT_FALSE(q7::ProgramEndRequested());
  testing::internal::CaptureStderr();
  form->BSiguiente033->click();
  const QString err = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
  ASSERT_EQ(messages.Messages().size(), 1);
  const q7test::RecordedMessage &m = messages.Messages().first();
  EXPECT_EQ(m.text.toStdString(), "Error al leer los IPC.");
  EXPECT_EQ(m.cause.toStdString(), "A la tabla DataSistema/q7CIndPrec.dat le falta la columna VALORES.");
  EXPECT_FALSE(err.contains(work)) << err.toStdString();
  EXPECT_EQ(err.toStdString(),
            "Error: Error al leer los IPC. (A la tabla DataSistema/q7CIndPrec.dat le falta la columna VALORES.)\n");
}

}  // namespace
