-- The publication settings a fresh end-to-end home starts with: every module and category on.
INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) VALUES ('RuVo-Publicatielijst', 'Modules', 'BOMHW');
INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) VALUES ('RuVo-Publicatielijst', 'Categorieen', 'AVPM');
