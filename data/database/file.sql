-- The database of a new installation, at schema version 422, with its master
-- rows. The setup tool runs this script into "database/file.db".
BEGIN TRANSACTION;

CREATE TABLE [T_VERSION] (
  Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  Softwareversion INTEGER NULL
);

CREATE TABLE [T_DISPENSING_DATA] (
  [ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  [Ordernumber] VARCHAR(20),
  [Productnumber] VARCHAR(5),
  [Productname] VARCHAR(30),
  [KMX] VARCHAR(5),
  [POINT] VARCHAR(5),
  [SequenceNumber] VARCHAR(5),
  [Usernumber] VARCHAR(5),
  [Username] VARCHAR(30),
  [Volume] FLOAT,
  [Status] INTEGER,
  [DispensingDate] DATE,
  [DispensingTime] TIME,
  [CreateDateTime] DATETIME DEFAULT (datetime('now', 'localtime')),
  [Xml] VARCHAR(1) NULL,
  [Sparepart] VARCHAR(25) NULL,
  [Country] VARCHAR(10) NULL,
  [Region] VARCHAR(10) NULL,
  [Dealer] VARCHAR(10) NULL,
  [OrderItemID] VARCHAR(12) NULL,
  [OrderStocks] FLOAT NULL,
  [RegistrationNo] VARCHAR(25) NULL,
  [ChassisNo] VARCHAR(25) NULL,
  [CostCentre] VARCHAR(100) NULL
);

CREATE TABLE [T_QUALITY] (
  [KMX] INTEGER NOT NULL,
  [POINT] INTEGER NOT NULL,
  [Quality] INTEGER,
  [OrderItemId] VARCHAR(12) NULL,
  [OrderNo] VARCHAR(12) NULL,
  [OrderStocks] FLOAT NULL,
  PRIMARY KEY ([KMX], [POINT])
);

CREATE TABLE [T_QUALITYNAME] (
  [Quality] INTEGER NOT NULL PRIMARY KEY,
  [Qualityname] VARCHAR(25),
  [Designation] VARCHAR(25) NULL
);

CREATE TABLE [T_USER] (
  Usernumber INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(25) NULL
);

CREATE TABLE [T_KMX_XML] (
  [ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  [KMX] INTEGER NULL,
  [Country] VARCHAR(10) NULL,
  [Region] VARCHAR(10) NULL,
  [Dealer] VARCHAR(10) NULL,
  [Brand] VARCHAR(10) NULL
);

CREATE TABLE [T_SETTING] (
  [ID] INTEGER NOT NULL PRIMARY KEY,
  [Url] VARCHAR(250) NULL,
  [Username] VARCHAR(100) NULL,
  [Passwort] VARCHAR(100) NULL,
  [SubSystemName] VARCHAR(100) NULL,
  [APIservice] VARCHAR(100) NULL,
  [name] VARCHAR(100) NULL,
  [wsdllocation] VARCHAR(250) NULL,
  [soapaction] VARCHAR(250) NULL,
  [query_code] INTEGER NULL,
  [query_quantity] INTEGER NULL,
  [allow_zero] INTEGER NULL,
  [send_mechanic_no] INTEGER NULL,
  [timeout] INTEGER NULL,
  [send_posquery] INTEGER NULL
);

CREATE TABLE [T_MOBIDOS] (
  [ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  [Mobidos] VARCHAR(10),
  [Firmware] VARCHAR(10),
  [ConfigByte] VARCHAR(16),
  [IP] VARCHAR(40),
  [Quality] VARCHAR(5),
  [WLAN] INTEGER,
  [dt] DATETIME
);

-- The users of the web interface (a salted PBKDF2 hash per password, never
-- the password) and who changed which setting through it.
CREATE TABLE [T_WEB_USER] (
  [Name] VARCHAR(50) NOT NULL PRIMARY KEY,
  [Role] VARCHAR(20) NOT NULL,
  [PasswordHash] VARCHAR(200) NOT NULL,
  [Created] VARCHAR(25) NULL
);

-- A logged-in browser, by a hash of its cookie only.
CREATE TABLE [T_WEB_SESSION] (
  [IdHash] VARCHAR(64) NOT NULL PRIMARY KEY,
  [User] VARCHAR(50) NOT NULL,
  [LastSeen] VARCHAR(30) NOT NULL
);

CREATE TABLE [T_WEB_AUDIT] (
  [ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  [Time] VARCHAR(25) NOT NULL,
  [User] VARCHAR(50) NOT NULL,
  [Address] VARCHAR(64) NULL,
  [What] VARCHAR(100) NOT NULL,
  [OldValue] VARCHAR(250) NULL,
  [NewValue] VARCHAR(250) NULL
);

CREATE INDEX IX_DISPENSING_ORDERNUMBER ON T_DISPENSING_DATA (Ordernumber);
CREATE INDEX IX_DISPENSING_DATE ON T_DISPENSING_DATA (DispensingDate);
CREATE INDEX IX_DISPENSING_XML_OPEN ON T_DISPENSING_DATA (ID) WHERE Xml IS NULL;

INSERT INTO T_VERSION (Id, Softwareversion) VALUES (1, 422);

-- Every point of every controller address starts with quality 1.
INSERT INTO T_QUALITY (KMX, POINT, Quality)
  WITH RECURSIVE a(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM a WHERE n < 36),
                 p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 10)
  SELECT a.n, p.n, 1 FROM a, p ORDER BY a.n, p.n;

-- Quality names follow the product groups of the legend on the master-data
-- tab: 11-19 motor oils, 21-29 gear oils, 31-39 servo oils, 41-49 brake
-- fluid, 51-59 air condition fluid, 61-69 motor coolant. The name given to the
-- DMS is the three-digit number until the workshop enters its own.
INSERT INTO T_QUALITYNAME (Quality, Qualityname, Designation)
  WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM q WHERE n < 99)
  SELECT n, substr('00' || n, -3, 3),
         CASE n / 10
           WHEN 1 THEN 'Motor oil ' || (n % 10)
           WHEN 2 THEN 'Gear oil ' || (n % 10)
           WHEN 3 THEN 'Servo oil ' || (n % 10)
           WHEN 4 THEN 'Brake fl. ' || (n % 10)
           WHEN 5 THEN 'A/C fluid ' || (n % 10)
           WHEN 6 THEN 'Coolant ' || (n % 10)
           ELSE 'Product ' || substr('00' || n, -3, 3)
         END
  FROM q;

-- Operators 0-999 named by their number: "0", "001" ... "099", "100" ... "999".
INSERT INTO T_USER (Usernumber, Username)
  WITH RECURSIVE u(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM u WHERE n < 999)
  SELECT n, CASE WHEN n BETWEEN 1 AND 99 THEN substr('00' || n, -3, 3) ELSE CAST(n AS TEXT) END FROM u;

-- DMS codes for controller addresses 0-40; units (number + 100) are added by
-- the unit registry when they first report.
INSERT INTO T_KMX_XML (KMX)
  WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 40)
  SELECT n FROM k;

INSERT INTO T_SETTING (ID) VALUES (1);

COMMIT;
