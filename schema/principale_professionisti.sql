-- What the professionals' register keeps beside PROFESS and PRESTAZ: the expense types of the
-- price lists, the classifications of the agenda profiles, the links between agenda profiles
-- and the accounts of the professionals' accounting profile.

-- Expense types offered for a price-list row (PRESTAZ.TIPOSPESA).
CREATE TABLE TIPISPESA (
    CODICE VARCHAR(20) NOT NULL,
    DESCRIZIONE VARCHAR(120),
    CONSTRAINT PK_TIPISPESA PRIMARY KEY (CODICE)
);

-- Classifications of the agenda profiles (PROFAPP.CLASSIFICAZIONE holds the description).
CREATE TABLE C1PAPP (
    DESCRIZIONE VARCHAR(60) NOT NULL,
    CONSTRAINT PK_C1PAPP PRIMARY KEY (DESCRIZIONE)
);

-- Linked professionals of an agenda profile: CODICE the agenda profile, COLORE a colour code
-- (COLORI.CODICE), CODICEPROFCOLL the linked agenda profile, TEMPOOFFSET the time offset. One
-- linked profile may appear under several colours, never twice under one.
CREATE TABLE PROFCOL (
    CODICE VARCHAR(20) NOT NULL,
    COLORE VARCHAR(20) NOT NULL,
    CODICEPROFCOLL VARCHAR(20) NOT NULL,
    TEMPOOFFSET INTEGER,
    CONSTRAINT PK_PROFCOL PRIMARY KEY (CODICE, COLORE, CODICEPROFCOLL)
);

-- The professionals' revenue accounts in the accounting program's chart: TIPOCONTO "MS"
-- (standard medicine) or "ML" (occupational medicine). A professional's first row fixes his
-- type.
CREATE TABLE CONTIPR (
    ID INTEGER NOT NULL,
    CODICEPROFESSIONISTA VARCHAR(20),
    TIPOCONTO VARCHAR(2),
    CONTO VARCHAR(25),
    CONSTRAINT PK_CONTIPR PRIMARY KEY (ID)
);
CREATE INDEX CONTIPR_PROFESSIONISTA ON CONTIPR (CODICEPROFESSIONISTA, TIPOCONTO);
CREATE GENERATOR IDCONTIPRCOUNTER;
