#pragma once

// "&Esporta" of the query window over local tables: the export dialog, its folder picker and
// the four roads of a local answer. The answer reaches the archive export's writers (the text
// file, the local table, the workbook made from the text by the conversion library) through a
// data set that reads it where it lies.

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "platform/localsql/sql_locale.h"
#include "query/esporta/esporta_testo.h"
#include "query/locale/risposta_locale.h"
#include "query/modello/definizione.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace query {

// The folder picker: the folders below the one shown (and the way up), the folder shown in a
// label. A folder list is all a user picks from here: there are no drive letters to choose.
class TNimGDirForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // `cartella` is shown at opening and receives the folder, with a final "/", at OK.
    TNimGDirForm(const QString& ditta, QString& cartella, QWidget* parent = nullptr);

    // "ok" unless Cancel was pressed ("cancel"); closing the window counts as "ok".
    QString Esito = QStringLiteral("ok");
    QString CartellaMostrata() const { return corrente_; }
    // Shows `cartella` and its folders.
    void Apri(const QString& cartella);

    QListWidget* DirectoryListBox1;
    QLabel* LabelDirectory;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;

private:
    QString& cartella_;
    QString corrente_;
};

// The export dialog of the local window.
class TQEsportaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // `impostazioni` is the settings file whose company section keeps "StampaMemoEstesi";
    // `separatore` and `nomeFile` are written back at OK (the file as folder + name).
    TQEsportaForm(const QString& impostazioni, const QString& ditta, const QString& cartella,
                  QString& separatore, QString& nomeFile, QWidget* parent = nullptr);

    // After OK: "Testo", "Paradox", "DBF" or "Excel"; empty when cancelled.
    QString Tipo;

    QLineEdit* EditNomeFile;
    QPushButton* ButtonSelezPercorso;
    QLineEdit* EditDirectory;
    QLineEdit* EditSeparatore;
    QRadioButton* RadioTesto;
    QRadioButton* RadioParadox;
    QRadioButton* RadioDBF;
    QRadioButton* RadioExcel;
    QCheckBox* CheckLunghezzaFissa;
    QCheckBox* CheckMemoEstesi;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;

    void RegoleTipo();
    void ButtonSelezPercorsoClick();
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString impostazioni_, ditta_;
    QString& separatore_;
    QString& nomeFile_;
    QString nomeIniziale_;
};

// The text file of the local window over the answer's columns `visibili`: widths from the
// answer's text lengths, grouped amounts by `codici`, every value followed by the separator,
// extended memos wrapped over several lines.
qint64 EsportaTestoLocale(const localsql::Answer& risposta, const QVector<int>& visibili,
                          const TCodiciRaggruppa* codici, const QString& file,
                          const TOpzioniTesto& opzioni);
// The answer as a new Paradox (".DB") or dBase (".DBF") table with its own fields; answers
// how many values a dBase table could not hold whole. Throws localtables::Error.
int EsportaTabellaRisposta(const localsql::Answer& risposta, const QString& cartella,
                           const QString& nome);
// The answer's columns `visibili` as a workbook named `file`, whatever its extension; the
// user is told of a failure. True when the workbook was written.
bool ExportQuerySuFileExcel(const localsql::Answer& risposta, const QVector<int>& visibili,
                            const QString& file);

// The name with the extension the table kind needs (the kind decides the file, not the name).
QString ConEstensioneTabella(const QString& nome, const QString& estensione);

// The default export name: the starting table's name without its extension, ".TXT", in
// capitals (PAGAMENT.DB gives PAGAMENT.TXT).
QString NomeFileEsportazioneLocale(const QString& tabella);

} // namespace query
