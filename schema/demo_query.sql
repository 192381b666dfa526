-- Demo stored queries of the query tool: the patients of Rome with their mobile numbers (and
-- the look of its answer), and each professional's price-list total, with his name from the
-- register through a linked table, locked against changes.
INSERT INTO STOQUER (Codice, Titolo, Tabella, Percorso) VALUES (1, 'Pazienti di Roma', 'CLIENTI', NULL);
INSERT INTO STOQUER (Codice, Titolo, Tabella, Percorso) VALUES (2, 'Totale listino per professionista', 'PRESTAZ', NULL);

INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 1, 1, 'CODICE', 1, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 1, 2, 'RAGSOC', 1, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 1, 3, 'CITTA', 0, 'ROMA');
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 1, 4, 'TELCEL', 1, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 1, 5, 'DATANASCITA', 1, NULL);

INSERT INTO STOASP (Codice1, Codice2, NCampo, NomeCampo, Dim, Vis, Pos, Raggruppa) VALUES (0, 1, 0, 'CODICE', 8, 1, 0, 0);
INSERT INTO STOASP (Codice1, Codice2, NCampo, NomeCampo, Dim, Vis, Pos, Raggruppa) VALUES (0, 1, 1, 'RAGSOC', 30, 1, 1, 100);
INSERT INTO STOASP (Codice1, Codice2, NCampo, NomeCampo, Dim, Vis, Pos, Raggruppa) VALUES (0, 1, 2, 'TELCEL', 15, 1, 2, 0);
INSERT INTO STOASP (Codice1, Codice2, NCampo, NomeCampo, Dim, Vis, Pos, Raggruppa) VALUES (0, 1, 3, 'DATANASCITA', 10, 1, 3, 0);

INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 1, 'CODICEPROFESSIONISTA', 1, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 2, 'PREZZOUNITARIO', 0, '(CALC (SUM(XX.PREZZOUNITARIO)) AS TOTALE)');
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 3, 'PROFESS = A', 9, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 4, 'A.CODICE', 8, 'CODICEPROFESSIONISTA');
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 5, 'A.RAGSOC', 1, NULL);
INSERT INTO STOINT (Codice1, Codice2, Numero, Nome, Mostra, Condizione) VALUES (0, 2, 6, 'QUERY BLOCCATA', 7, NULL);
