#pragma once

// The export dialog of the query window over the archive: file name and folder, separator, the
// kind of export, the text options, the spreadsheet program and the preset template; it
// answers how the user confirmed (simple export, export and open, export, merge and open).

#include "core/errori/guardia.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace query {

// What the tool's export dialogs lay out alike: the file's name, the button that picks its
// folder beside the folder, and the separator, above; the group of kinds beside the options
// (top down); the rows below them (`Sotto`, when given); the buttons at the foot, `Sinistra`
// from the left, `Destra` from the right.
struct TDisposizioneEsportazione
{
    QLineEdit* NomeFile = nullptr;
    QPushButton* SelezPercorso = nullptr;
    QLineEdit* Directory = nullptr;
    QLineEdit* Separatore = nullptr;
    QGroupBox* Formato = nullptr;
    QList<QWidget*> Opzioni;
    QLayout* Sotto = nullptr;
    QList<QPushButton*> Sinistra;
    QList<QPushButton*> Destra;
};
void DisponiEsportazione(QDialog& dialogo, const TDisposizioneEsportazione& parti);
// The separator follows the fixed length: ";" becomes "|" when the fields are set to a fixed
// length, and "|" goes back to ";" when they are not; any other separator stays.
void CollegaLunghezzaFissa(QDialog& dialogo, QCheckBox* lunghezzaFissa, QLineEdit* separatore);
// The folder as the dialogs show and join it: with its final separator.
QString CartellaConBarra(QString cartella);

class TQIBEspForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    enum class Esito { Nessuno, Semplice, Apri, Unione };
    // The kinds in the order of the radio group.
    static const QStringList& Tipi();

    // `impostazioni` is the settings file (marvito.ini), read and written in the section named
    // after the company; `cartellaProgramma` the host program's folder, where the templates of
    // the LibreOffice merge and its per-user target live.
    TQIBEspForm(const QString& impostazioni, const QString& ditta, int utente,
                const QString& cartellaProgramma, const QString& separatore,
                const QString& nomeFile, QWidget* parent = nullptr);
    ~TQIBEspForm() override;

    // After the dialog: how it ended, and what was chosen.
    Esito Risultato = Esito::Nessuno;
    QString Tipo = QStringLiteral("Testo");
    QString FileScelto; // folder + name
    QString Separatore;
    bool MemoEstesi = false;
    QString Tag;

    QLineEdit* EditNomeFile;
    QLineEdit* EditDirectory;
    QPushButton* ButtonSelezPercorso;
    QLineEdit* EditSeparatore;
    QGroupBox* RadioGroupFormato;
    QList<QRadioButton*> RadioFormato;
    QCheckBox* CheckLunghezzaFissa;
    QCheckBox* CheckMemoEstesi;
    QCheckBox* CheckMemoRtf;
    QCheckBox* CheckNoIntestazioni;
    QCheckBox* CheckIntestazioniQualificate;
    QLineEdit* EditTag;
    QPushButton* ButtonEseguibileExcel;
    QLineEdit* EditEseguibileExcel;
    QPushButton* ButtonExcelPreimpostato;
    QLineEdit* EditExcelPreimpostato;
    QPushButton* ButtonEsportaSemplice;
    QPushButton* ButtonApriFoglio;
    QPushButton* ButtonApriFoglioUnione;
    QPushButton* ButtonChiudi;

    int TipoScelto() const;
    void ImpostaTipo(int tipo);
    void RegoleTipo();
    // Runs the check of the spreadsheet program; false leaves the dialog open.
    bool ControllaEseguibile();
    void Conferma(Esito esito);
    // Where the LibreOffice merge writes for this user, and where its templates must lie.
    QString DestinazioneUnione() const;
    QString CartellaModelliLibreOffice() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void SalvaImpostazioni();
    QString impostazioni_, ditta_, programma_;
    int utente_;
    QString nomeIniziale_;
    int tipoPrecedente_ = 0;
    bool centrato_ = false;
};

// The spreadsheet program proposed when none is set: LibreOffice's, when installed.
QString ProgrammaCalcProposto();

} // namespace query
