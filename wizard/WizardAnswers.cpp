// Answers of a run: read from the pages at "&Finalizar" or after a save that
// failed.
#include "wizard/WizardAnswers.h"

#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"
#include "store/StoreError.h"
#include "store/sqlite/ValueKinds.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>
#include <exception>

#include <sys/stat.h>

namespace q7 {

namespace {

const QString kCountryKey = QStringLiteral("ComboPaises");
// Whether the prepared module edits price-index years (they are answered in
// sections of their own).
bool EditsPriceIndex(const Tq7UpdateModuloForm &form) {
  return form.Description() && form.Description()->priceIndexPage >= 0;
}

// Where the price-index editor reads and stores its years: the data folder,
// or in a preview the private copy of the table.
QString PriceIndexFolder(const Tq7UpdateModuloForm &form) {
  if (form.Tables->TbIPC.IsOpen()) return QFileInfo(form.Tables->TbIPC.FilePath()).path() + u'/';
  return form.DataFolder;
}

// A field a person can type into or click: shown on its page and enabled.
bool TakesInput(const QWidget *field) {
  const QWidget *page = field;
  while (page->parentWidget() && !qobject_cast<const QStackedWidget *>(page->parentWidget()))
    page = page->parentWidget();
  return field->isEnabled() && field->isVisibleTo(page);
}

QString FieldValue(const QWidget *field) {
  if (const auto *number = qobject_cast<const TTarvoNumberEdit *>(field)) {
    if (number->TipoDato() == TTarvoNumberEdit::Entero) return QString::number(number->AsInteger());
    return AnswerNumberText(number->AsFloat(), number->Decimales());
  }
  if (const auto *date = qobject_cast<const TTarvoDateEdit *>(field))
    return date->Date() == 0 ? QString() : AnswerDateText(date->DateAsQDate());
  if (const auto *memo = qobject_cast<const TMemoTarvo *>(field)) return memo->Text();
  if (const auto *edit = qobject_cast<const QLineEdit *>(field)) return edit->text();
  if (const auto *box = qobject_cast<const QCheckBox *>(field)) return AnswerBoolText(box->isChecked());
  if (const auto *list = qobject_cast<const QComboBox *>(field)) return list->currentText();
  return {};
}

}  // namespace

QList<AnswerPage> AnswerPages(const Tq7UpdateModuloForm &form) {
  QList<AnswerPage> pages;
  const ModuleDescription *module = form.Description();
  if (!module) return pages;
  for (int index = form.FirstAdminPage; index < module->pageCount; ++index) {
    AnswerPage page{index, {}};
    for (const FieldRow *row : module->PageFields(index))
      if (row->Answered()) page.fields << row->name;
    pages.append(page);
  }
  return pages;
}

AnswersFile ReadAnswersFromForm(const Tq7UpdateModuloForm &form, const std::map<int, MonthValues> &yearsBefore,
                                bool withStoredYears) {
  AnswersFile answers;
  answers.module = form.Arguments().value(0).toInt();
  answers.comment = QStringLiteral("q7UpdateModulo: respuestas del módulo %1 (%2), %3")
                        .arg(answers.module)
                        .arg(DisplayText(ModuleName(answers.module)),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  if (form.IsInstallationRun()) answers.fields.append({kCountryKey, form.ComboPaises->currentText(), 0});
  for (const AnswerPage &page : AnswerPages(form)) {
    for (const QString &name : page.fields) {
      const QWidget *field = form.findChild<QWidget *>(name);
      if (field && TakesInput(field)) answers.fields.append({name, FieldValue(field), 0});
    }
  }
  // A year move the person confirmed is recorded, so the replay makes it too.
  // (After the save the tables hold the new year: the move is the one
  // confirmed for the year on screen.)
  if (form.ConfirmedYearMove && form.YearField() && form.ConfirmedYearMove->to == form.YearField()->AsInteger())
    answers.confirmations.append({form.YearField()->objectName(), YearMoveAnswer(*form.ConfirmedYearMove), 0});
  if (withStoredYears && EditsPriceIndex(form)) {
    for (const auto &[year, values] : ReadPriceIndexYears(PriceIndexFolder(form))) {
      const auto before = yearsBefore.find(year);
      if (before != yearsBefore.end() && before->second == values) continue;
      answers.priceIndexYears.append(form.PriceIndexAnswerOf(year, values));
    }
  }
  return answers;
}

void RecordAnswersAtSave(Tq7UpdateModuloForm &form, const QString &path) {
  std::map<int, MonthValues> before;
  try {
    if (EditsPriceIndex(form)) before = ReadPriceIndexYears(PriceIndexFolder(form));
  } catch (const std::exception &) {
    // The preparation has checked the table; a failure here shows at the save.
  }
  // Runs after the window's own handler of the same click, which saves.
  QObject::connect(form.BGrabar001, &QPushButton::clicked, &form, [&form, path, before] {
    if (form.PanelFinal->isHidden()) return;
    try {
      WriteAnswersFile(path, ReadAnswersFromForm(form, before));
    } catch (const StoreError &error) {
      ShowMessage(MsgType::Error, MbOK, QStringLiteral("No se pudo grabar el archivo de respuestas."),
                  error.File() + QStringLiteral(": ") + error.Message());
    } catch (const std::exception &error) {
      ShowMessage(MsgType::Error, MbOK, QStringLiteral("No se pudo grabar el archivo de respuestas."),
                  path + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
  });
}

namespace {

// A folder takes files when it exists with its owner write bit set (the
// read-only attribute holds for root too), or when it is missing and the
// nearest folder above it that exists takes files.
bool FolderTakesFiles(const QString &folder) {
  QString path = QDir::cleanPath(folder);
  for (;;) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR);
    const QString up = QFileInfo(path).path();
    if (up == path) return false;
    path = up;
  }
}

}  // namespace

QString KeepAnswersOfFailedSave(const Tq7UpdateModuloForm &form, const QList<PriceIndexAnswer> &unsaved, QString &why) {
  AnswersFile answers;
  try {
    answers = ReadAnswersFromForm(form, form.PriceIndexYearsAtStart);
  } catch (const std::exception &error) {
    // The price-index table cannot be read (the disk that failed the save may
    // fail this too): the fields are kept all the same, without reading it
    // again, so nothing is thrown while the failure is being handled.
    answers = ReadAnswersFromForm(form, {}, false);
    why = QString::fromUtf8(error.what());
  }
  for (const PriceIndexAnswer &typed : unsaved) {
    auto same = std::find_if(answers.priceIndexYears.begin(), answers.priceIndexYears.end(),
                             [&](const PriceIndexAnswer &year) { return year.year == typed.year; });
    if (same != answers.priceIndexYears.end())
      *same = typed;
    else
      answers.priceIndexYears.append(typed);
  }
  const QString name = QStringLiteral("respuestas-modulo%1-%2.ini")
                           .arg(answers.module)
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  QStringList folders;
  const QString backups = RestorePointsFolder(QString());
  if (FolderTakesFiles(backups)) folders << backups;
  folders << QDir::tempPath() + u'/';
  for (const QString &folder : folders) {
    try {
      if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("no se pudo crear la carpeta"), folder);
      // Two failed saves within a second keep two files.
      QString path = QDir::cleanPath(folder + name);
      for (int n = 2; QFileInfo::exists(path); ++n)
        path =
            QDir::cleanPath(folder + QString(name).replace(QStringLiteral(".ini"), QStringLiteral("-%1.ini").arg(n)));
      WriteAnswersFile(path, answers);
      return path;
    } catch (const StoreError &error) {
      why = error.File() + QStringLiteral(": ") + error.Message();
    }
  }
  return {};
}

QString ReplayCommand(const Tq7UpdateModuloForm &form, const QString &file) {
  QStringList words{QStringLiteral("q7UpdateModulo")};
  words += form.Arguments();
  words << QStringLiteral("--answers") << file;
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
  for (QString &word : words)
    if (!plain.match(word).hasMatch()) word = u'\'' + word.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
  return words.join(u' ');
}

}  // namespace q7
