-- How the demo company copies its printed invoices into the accounting archive: the VAT rates
-- and their accounting codes, the exempt code, the accounting line and document types of
-- series 0 and 2 (the second type for occupational-medicine invoices, FLAG2 1), and the
-- transfer switched on for the demo user.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_AliquotaIVA1', '22');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_CodIVABrelona1', '22');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_AliquotaIVA2', '10');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_CodIVABrelona2', '10');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_CodIVABrelonaEs', '15');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_LineaFatture', 'FT');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_TipoDoc1Fatture', 'FT');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_TipoDoc2Fatture', 'ML');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_LineaFattur2', 'F2');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_TipoDoc1Fattur2', 'FT');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_TipoDoc2Fattur2', 'ML');
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FTE_GenFTElettronica', '2', 1);
-- Fee notes made from the instalments: the accounting line and document type they are
-- written under, the deposit and balance mechanism; the title of the card's button for the
-- X-ray program (switched off until a program is chosen).
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'LineaFTBrelonaFB', 'FT');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TipoDocumentoFtBrelonaFB', 'FT');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'SetMotivoRate', 'BASE');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'RiepilogoAccontiFT', '1');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaExeRX', '0');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TitoloExeRX', 'Radiografie');
-- The professionals' accounting profile: the first five characters of each professional's
-- supplier, purchase and revenue accounts, standard (MS) and occupational (ML) medicine, and
-- the description prefixes of the purchase and revenue accounts.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoFornMedicoMS', '40001');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoFornMedicoML', '40002');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoAcqDaFornMedMS', '60001');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoAcqDaFornMedML', '60002');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoPrestMedicheMS', '70001');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ContoPrestMedicheML', '70002');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PrefDescrConAcq', 'Acquisti da');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PrefDescrConPres', 'Prestazioni di');
