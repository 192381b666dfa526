#pragma once

// A professional's accounting profile, without widgets: the supplier code and the six account
// codes worked out from his code and from the settings, what of them the accounting archive
// already holds, and the creation of what is missing: the supplier (FORNITO), the accounts of
// the chosen medicine type (PCONTI) and the professional's link to his revenue account
// (CONTIPR of the main archive).
//
// The accounting archive is relational (the context's IBDatabase5, "StandardContabilita" "FB")
// or the accounting program's Paradox tables under "ContabDir"; the chart of accounts is read
// in the relational archive only when its setting ModoContabScad is "1". Every value is bound
// and cut to the width of the column or field that receives it.
//
// The profile is written in three layers, each only when missing: supplier, accounts, link.
// A layer that fails stops the ones after it, so that a link never names an account that was
// not made. On a relational accounting archive the profile is one unit: a refused write leaves
// nothing of it. The accounting program's files cannot take it back: a run stopped there has
// left the supplier with the account of its type (or accounts of one type), and the next
// preview offers that type alone, so that the rerun completes the profile begun instead of
// making a second one. What the user must read comes back as core::ErroreUtente.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace professionals {

// The kinds of account of one medicine type, in the order they are created.
enum class TTipoConto { Fornitore = 0, Acquisti = 1, Ricavi = 2 };

struct TContoProfilo
{
    QString impostazione; // the TABX setting of its first five characters
    QString prefisso;     // the setting's value
    QString codice;       // prefisso + sub-account
    bool esiste = false;  // already in the chart that is read
};

struct TAnteprimaProfilo
{
    QString codiceProfessionista;
    QVariantMap professionista; // the PROFESS row
    bool fornitoreRelazionale = false;
    bool pianoRelazionale = false;
    quint8 stato = 0; // where accounts are made: 1 files, 2 relational then files, 3 relational
    int lunghezzaFornitore = 0;
    QString fornitore;  // supplier code
    QString sottoconto; // six characters
    bool fornitoreEsiste = false;
    // The type of the professional's first CONTIPR row, or without one the type of a profile
    // begun (the supplier's account, or accounts of that type alone); empty when the type can
    // be chosen.
    QString tipoFissato;
    // Why the type is fixed, as the dialog tells it; empty when it can be chosen.
    QString motivoTipoFissato;
    bool collegamentoEsiste = false;
    // [0] "MS", [1] "ML"; each by TTipoConto.
    std::array<std::array<TContoProfilo, 3>, 2> conti;

    const std::array<TContoProfilo, 3>& Conti(const QString& tipo) const
    {
        return conti[tipo == QLatin1String("ML") ? 1 : 0];
    }
};

// What a creation did.
struct TEsitoProfilo
{
    bool fornitoreCreato = false;
    QStringList contiCreati; // "code" once per chart it was made in
    bool collegamentoCreato = false;
};

class TProfiloContabile
{
public:
    // `stato` is the business data module's StatoContabScad (1, 2 or 3).
    TProfiloContabile(core::TTabXForm& contesto, quint8 stato);

    // The preview of the professional's profile. core::ErroreUtente when the accounting
    // archive cannot be reached (the connection, a missing or held Paradox table) or the
    // professional is not in the register.
    TAnteprimaProfilo Prepara(const QString& codiceProfessionista);

    // Creates what is missing for `tipo` ("MS", "ML", or empty for the supplier alone) and,
    // with `ribaltato` and no link yet, the link. Before anything is written the account
    // prefixes of the type are checked (five characters each). A failed layer throws
    // core::ErroreUtente and nothing after it is written; a missing master account is only
    // warned about (the account is made with an empty nature).
    TEsitoProfilo Crea(const TAnteprimaProfilo& anteprima, const QString& tipo, bool ribaltato);

    // A setting of the accounting archive's TABX, empty when none.
    QString LeggiTestoTabX(const QString& nome);
    // The nature of the account's master (its first two characters), empty when not found.
    QString LeggiNaturaMastro(const QString& codice, bool relazionale);

private:
    // The relational writes run in the caller's transaction `t` (the accounting archive's for
    // the supplier and the accounts, the main archive's for the link), which commits them;
    // each answers whether it wrote.
    bool CreaFornitore(const TAnteprimaProfilo& a, const QString& contoFornitore,
                       db::Transaction* t);
    bool CreaContoFirebird(const QString& codice, const QString& descrizione,
                           const QString& natura, db::Transaction& t);
    bool CreaContoParadox(const QString& codice, const QString& descrizione,
                          const QString& natura);
    bool CreaCollegamento(const TAnteprimaProfilo& a, const QString& tipo, db::Transaction& t);
    QString Cartella(const QString& sottocartella) const;

    core::TTabXForm& ctx_;
    quint8 stato_;
};

// The relational accounting archive connected when the company keeps one; false when it
// cannot be reached.
bool CollegaContabilita(core::TTabXForm& ctx);

// The accounts' description: the purchase and revenue prefixes without their trailing blanks,
// a blank, the name; the supplier account's is the name alone.
QString DescrizioneConto(TTipoConto tipo, const QString& prefisso, const QString& ragSoc);

} // namespace professionals
