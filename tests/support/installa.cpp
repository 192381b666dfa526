/*
 * Test doubles that write down what the code under test asks for: progress windows log into one
 * AvanzamentoRegistrato, and ConnettoreRegistra logs archive names, opening just those the test
 * lists as reachable.
 */
#include "support/installa.h"

#include <gtest/gtest.h>

namespace test {

namespace {

// Holds a reference, so the record must outlive each progress window; aperti equal to chiusi means
// none is left open.
class AvanzamentoDiProva : public ui::Progress
{
public:
    explicit AvanzamentoDiProva(AvanzamentoRegistrato& r) : r_(r) { ++r_.aperti; }
    ~AvanzamentoDiProva() override { ++r_.chiusi; }
    void setText(const QString& testo) override { r_.testi << testo; }
    void setTitle(const QString& titolo) override { r_.titoli << titolo; }
    void setPosition(int percento) override { r_.posizioni << percento; }

private:
    AvanzamentoRegistrato& r_;
};

} // namespace

std::unique_ptr<ui::Progress> AvanzamentoRegistrato::crea()
{
    return std::make_unique<AvanzamentoDiProva>(*this);
}

// The name is logged even when the opening fails. raggiungibili maps it to the archive really
// opened; an unlisted name gives Mancante without touching the database.
core::TEsitoApertura ConnettoreRegistra::Apri(db::Database& database, const QString& nome,
                                              const QString& utente, const QString& password)
{
    // A connection that names no login goes with the administrator's, never with none.
    EXPECT_FALSE(utente.isEmpty());
    EXPECT_FALSE(password.isEmpty());
    aperti << nome;
    const auto it = raggiungibili.find(nome);
    return it != raggiungibili.end()
               ? core::TConnettoreArchivi::Apri(database, it->second, utente, password)
               : core::TEsitoApertura::Mancante;
}

// Creation is logged and then refused, so no archive is ever made here.
bool ConnettoreRegistra::Crea(db::Database&, const QString& nome, const QString&, const QString&)
{
    creati << nome;
    return false;
}

} // namespace test
