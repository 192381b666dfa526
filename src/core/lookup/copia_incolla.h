#pragma once

// The documents that describe a copy of a record with its detail rows into the lookup library's
// clipboard (Copia) and its paste back as a new record (Incolla), their typed wrappers over an
// XML document held in memory, and the two calls into the lookup library.
//
// Every wrapper refers to an element of a document that a TXMLDocumento owns; an element comes
// into being when a writer or a list first reaches it, so unset texts leave no element behind.

#include "core/text/annidamento.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

namespace core {

// One element with text children read and written by name.
class TXMLNodo
{
public:
    TXMLNodo() = default;
    explicit TXMLNodo(QDomElement elemento) : e_(std::move(elemento)) {}
    const QDomElement& Elemento() const { return e_; }

protected:
    QString Testo(const QString& figlio) const;
    void ImpostaTesto(const QString& figlio, const QString& valore);
    // The child, made when missing.
    QDomElement Figlio(const QString& nome);

    QDomElement e_;
};

// A list of repeated elements named `voce` directly inside `contenitore`.
template <typename T> class TXMLLista
{
public:
    TXMLLista(QDomElement contenitore, QString voce)
        : c_(std::move(contenitore)), voce_(std::move(voce))
    {
    }
    int Count() const { return static_cast<int>(Voci().size()); }
    T Item(int indice) const { return T(Voci().value(indice)); }
    T Add() { return T(c_.appendChild(Nuovo()).toElement()); }
    T Insert(int indice)
    {
        const QList<QDomElement> voci = Voci();
        if (indice < 0 || indice >= voci.size())
            return Add();
        return T(c_.insertBefore(Nuovo(), voci[indice]).toElement());
    }
    void Clear()
    {
        for (QDomElement& v : Voci())
            c_.removeChild(v);
    }

protected:
    QList<QDomElement> Voci() const
    {
        QList<QDomElement> voci;
        for (QDomElement e = c_.firstChildElement(voce_); !e.isNull();
             e = e.nextSiblingElement(voce_))
            voci << e;
        return voci;
    }
    QDomElement Nuovo() { return c_.ownerDocument().createElement(voce_); }

    QDomElement c_;
    QString voce_;
};

class TXMLCampoChiaveType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString Nome() const { return Testo(QStringLiteral("Nome")); }
    void SetNome(const QString& v) { ImpostaTesto(QStringLiteral("Nome"), v); }
    QString Tipo() const { return Testo(QStringLiteral("Tipo")); }
    void SetTipo(const QString& v) { ImpostaTesto(QStringLiteral("Tipo"), v); }
    QString Valore() const { return Testo(QStringLiteral("Valore")); }
    void SetValore(const QString& v) { ImpostaTesto(QStringLiteral("Valore"), v); }
};
using TXMLCampoMasterType = TXMLCampoChiaveType;
using TXMLCampoDettagliType = TXMLCampoChiaveType;

class TXMLCampoFissoType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString Nome() const { return Testo(QStringLiteral("Nome")); }
    void SetNome(const QString& v) { ImpostaTesto(QStringLiteral("Nome"), v); }
    QString Valore() const { return Testo(QStringLiteral("Valore")); }
    void SetValore(const QString& v) { ImpostaTesto(QStringLiteral("Valore"), v); }
};

class TXMLCampoCollegamentoType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString TabMaster() const { return Testo(QStringLiteral("TabMaster")); }
    void SetTabMaster(const QString& v) { ImpostaTesto(QStringLiteral("TabMaster"), v); }
    QString TabDettagli() const { return Testo(QStringLiteral("TabDettagli")); }
    void SetTabDettagli(const QString& v) { ImpostaTesto(QStringLiteral("TabDettagli"), v); }
};

class TXMLCampiDettagliType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    int Riga() const { return Testo(QStringLiteral("Riga")).toInt(); }
    void SetRiga(int v) { ImpostaTesto(QStringLiteral("Riga"), QString::number(v)); }
    TXMLLista<TXMLCampoDettagliType> CampoDettagli() const
    {
        return {e_, QStringLiteral("CampoDettagli")};
    }
};

class TXMLTabellaDettagliType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString Nome() const { return Testo(QStringLiteral("Nome")); }
    void SetNome(const QString& v) { ImpostaTesto(QStringLiteral("Nome"), v); }
    TXMLLista<TXMLCampoCollegamentoType> CampiCollegamento()
    {
        return {Figlio(QStringLiteral("CampiCollegamento")), QStringLiteral("CampoCollegamento")};
    }
    TXMLLista<TXMLCampoFissoType> CampiFissi()
    {
        return {Figlio(QStringLiteral("CampiFissi")), QStringLiteral("CampoFisso")};
    }
    // Repeated directly inside the table, without a wrapper of their own.
    TXMLLista<TXMLCampiDettagliType> CampiDettagli() const
    {
        return {e_, QStringLiteral("CampiDettagli")};
    }
};

class TXMLCopiaType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString Data() const { return e_.attribute(QStringLiteral("data")); }
    void SetData(const QString& v) { e_.setAttribute(QStringLiteral("data"), v); }
    QString Ora() const { return e_.attribute(QStringLiteral("ora")); }
    void SetOra(const QString& v) { e_.setAttribute(QStringLiteral("ora"), v); }
    QString Ditta() const { return Testo(QStringLiteral("Ditta")); }
    void SetDitta(const QString& v) { ImpostaTesto(QStringLiteral("Ditta"), v); }
    QString TabellaMaster() const { return Testo(QStringLiteral("TabellaMaster")); }
    void SetTabellaMaster(const QString& v) { ImpostaTesto(QStringLiteral("TabellaMaster"), v); }
    TXMLLista<TXMLCampoChiaveType> ChiavePrimaria()
    {
        return {Figlio(QStringLiteral("ChiavePrimaria")), QStringLiteral("CampoChiave")};
    }
    TXMLLista<TXMLCampoMasterType> CampiMaster()
    {
        return {Figlio(QStringLiteral("CampiMaster")), QStringLiteral("CampoMaster")};
    }
    TXMLLista<TXMLCampoFissoType> CampiFissiM()
    {
        return {Figlio(QStringLiteral("CampiFissiM")), QStringLiteral("CampoFissoM")};
    }
    TXMLLista<TXMLTabellaDettagliType> TabelleDettagli()
    {
        return {Figlio(QStringLiteral("TabelleDettagli")), QStringLiteral("TabellaDettagli")};
    }
};

class TXMLCampoPersIType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString CampoI() const { return Testo(QStringLiteral("CampoI")); }
    void SetCampoI(const QString& v) { ImpostaTesto(QStringLiteral("CampoI"), v); }
    QString EtichettaI() const { return Testo(QStringLiteral("EtichettaI")); }
    void SetEtichettaI(const QString& v) { ImpostaTesto(QStringLiteral("EtichettaI"), v); }
    QString RiportoI() const { return Testo(QStringLiteral("RiportoI")); }
    void SetRiportoI(const QString& v) { ImpostaTesto(QStringLiteral("RiportoI"), v); }
};

// A field name held as an element's text.
class TXMLCampoUnivocoType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString Text() const { return e_.text(); }
};

// The unique fields: each item is a field name as its text.
class TXMLCampiUnivociType : public TXMLLista<TXMLCampoUnivocoType>
{
public:
    using TXMLLista<TXMLCampoUnivocoType>::TXMLLista;
    QString Item(int indice) const { return TXMLLista::Item(indice).Text(); }
    void Add(const QString& campo) { Scrivi(TXMLLista::Add(), campo); }
    void Insert(int indice, const QString& campo) { Scrivi(TXMLLista::Insert(indice), campo); }

private:
    void Scrivi(TXMLCampoUnivocoType voce, const QString& campo)
    {
        QDomElement e = voce.Elemento();
        e.appendChild(e.ownerDocument().createTextNode(campo));
    }
};

class TXMLIncollaType : public TXMLNodo
{
public:
    using TXMLNodo::TXMLNodo;
    QString TabellaMasterI() const { return Testo(QStringLiteral("TabellaMasterI")); }
    void SetTabellaMasterI(const QString& v) { ImpostaTesto(QStringLiteral("TabellaMasterI"), v); }
    QString GeneratoreI() const { return Testo(QStringLiteral("GeneratoreI")); }
    void SetGeneratoreI(const QString& v) { ImpostaTesto(QStringLiteral("GeneratoreI"), v); }
    TXMLLista<TXMLCampoPersIType> CampiPersI()
    {
        return {Figlio(QStringLiteral("CampiPersI")), QStringLiteral("CampoPersI")};
    }
    TXMLCampiUnivociType CampiUnivoci()
    {
        return {Figlio(QStringLiteral("CampiUnivoci")), QStringLiteral("CampoUnivoco")};
    }
};

// A document in memory and its root's wrapper. The text is the root element's XML without a
// declaration and without added whitespace; markup characters in values are escaped.
template <typename Radice> class TXMLDocumento
{
public:
    explicit TXMLDocumento(const QString& nomeRadice)
    {
        radice_ = Radice(doc_.appendChild(doc_.createElement(nomeRadice)).toElement());
    }
    TXMLDocumento(const TXMLDocumento&) = delete;
    TXMLDocumento& operator=(const TXMLDocumento&) = delete;
    TXMLDocumento(TXMLDocumento&&) = default;
    TXMLDocumento& operator=(TXMLDocumento&&) = default;

    Radice& Root() { return radice_; }
    QString Testo() const { return doc_.toString(-1); }
    // Takes the content of `testo`; false when it is not well-formed XML with that root, or
    // nests deeper than any such document does (its tree would be dropped by recursion).
    bool Leggi(const QString& testo)
    {
        QDomDocument letto;
        QString errore;
        if (!AnnidamentoXmlAmmesso(testo, errore) || !letto.setContent(testo) ||
            letto.documentElement().tagName() != radice_.Elemento().tagName())
            return false;
        doc_ = letto;
        radice_ = Radice(doc_.documentElement());
        return true;
    }

private:
    QDomDocument doc_;
    Radice radice_;
};

TXMLDocumento<TXMLCopiaType> NewCopia();
TXMLDocumento<TXMLIncollaType> NewIncolla();

// What the documents window hands over: the copy of the document `id` of the master table
// with its lines (linked ID -> IDFATTURA), given back unprinted, unscored and in the user's
// name; and the paste into the master table as a new document of `data`, keyed by
// `generatore`, with the number `numero`. The caller takes that number under the series' lock
// and keeps the lock until the paste is committed, so the document is committed with its
// number and no other operator can take it meanwhile. Without a number the copy's number is
// not carried over (NFATTURA is a unique field).
QString TestoCopiaDocumento(const QString& tabellaMaster, const QString& tabellaDettagli,
                            const QString& id, int utente);
QString TestoIncollaDocumento(const QString& tabellaMaster, const QString& generatore,
                              const QDate& data, const QString& numero = {});

// The calls into the lookup library, loaded for the call. A missing library or entry does
// nothing and answers false quietly; a failure inside shows "Errore nell'accesso alla DLL
// Kolfen" with its reason and answers false. The paste answers the new record's key; given
// `errore`, it puts that message there instead of showing it (a caller holding a lock shows
// it once the lock is let go).
bool ChiamaCopiaE2(int utente, const QString& documento);
bool ChiamaIncollaE2(int utente, const QString& documento, qint64& nuovaChiave,
                     QString* errore = nullptr);

} // namespace core
