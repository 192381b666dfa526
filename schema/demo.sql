-- Demo data of the company DEMO: a few general settings.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TitoloCliCorr', 'DEMO');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StampaImportiZero', '0');
