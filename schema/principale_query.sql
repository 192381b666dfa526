-- The query tool's history: stored definitions (STOINT, one row per definition row), stored
-- answer looks (STOASP, one row per answer column) and the catalogue of stored queries
-- (STOQUER). A key (Codice1, Codice2): (0, code) a stored query of the catalogue, (1000, n) a
-- definition whose look is never kept, (2000, n) a step of a chained query. Step numbers are
-- the highest Codice2 under 2000 plus one: two users taking one number at once are told apart
-- by the primary key, and the second takes the next one.
CREATE TABLE STOINT (
    Codice1 INTEGER NOT NULL,
    Codice2 FLOAT NOT NULL,
    Numero INTEGER NOT NULL,
    Nome VARCHAR(27),
    Mostra INTEGER,
    Condizione VARCHAR(255),
    CONSTRAINT "STOINT_CHIAVEPRIMARIA" PRIMARY KEY (Codice1, Codice2, Numero)
);

CREATE TABLE STOASP (
    Codice1 INTEGER NOT NULL,
    Codice2 FLOAT NOT NULL,
    NCampo INTEGER NOT NULL,
    NomeCampo VARCHAR(27),
    Dim INTEGER,
    Vis INTEGER,
    Pos INTEGER,
    Raggruppa INTEGER,
    CONSTRAINT "STOASP_CHIAVEPRIMARIA" PRIMARY KEY (Codice1, Codice2, NCampo)
);

-- The catalogue: Tabella the starting table of the query, Percorso its folder (for local
-- tables; relative to the data folder when it holds no ":").
CREATE TABLE STOQUER (
    Codice INTEGER NOT NULL,
    Titolo VARCHAR(100),
    Tabella VARCHAR(63),
    Percorso VARCHAR(255),
    CONSTRAINT PK_STOQUER PRIMARY KEY (Codice)
);

-- The numbers of new chained steps: drawn here, so two users creating a step at once never
-- share one.
CREATE GENERATOR STOINTPASSICOUNTER;
