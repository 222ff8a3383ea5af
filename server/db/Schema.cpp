#include "server/db/Schema.h"

#include "server/db/Connection.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace travo::db {

namespace {

// Types: TEXT for texts, flags and ids; INTEGER for counts; NUMERIC for prices and quantities;
// DATETIME for dates, stored as 'YYYY-MM-DD HH:MM:SS' text so that they compare and sort as text.
// Soft deletion: LAST_OPERATE 'D' (BAS_ORG_AFFILIATION: ENABLE_FLAG 'D'), live rows carry '1'.
const char* const kBaseTables = R"SQL(
CREATE TABLE SYS_SEQUENCE (
    SEQ_NAME TEXT PRIMARY KEY,
    NEXT_VALUE INTEGER NOT NULL
);

CREATE TABLE BAS_REGION (
    REGION_ID TEXT PRIMARY KEY,
    REGION_CODE TEXT,
    PARENT_ID TEXT,
    REGION_NAME TEXT,
    FULL_NAME TEXT,
    REGION_LEVEL INTEGER,
    CHINA_FLAG TEXT,
    LAST_OPERATE TEXT
);

CREATE TABLE BAS_ORG (
    ORG_ID TEXT PRIMARY KEY,
    ORG_CODE TEXT,
    ORG_NAME TEXT,
    ORG_ABBR TEXT,
    ORG_NAME_PY TEXT,
    ORG_NAME_WB TEXT,
    ORG_TYPE TEXT,
    ORG_KIND TEXT,
    ORG_ADDRESS TEXT,
    REGION_ID TEXT,
    LINK_MAN TEXT,
    LINK_PHONE TEXT,
    ENABLE_FLAG TEXT,
    REMARK TEXT,
    CREATE_DATE DATETIME,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

CREATE TABLE BAS_PRODUCT (
    PRODUCT_ID TEXT PRIMARY KEY,
    PRODUCT_SERIAL TEXT,
    PRODUCT_NAME TEXT,
    PRODUCT_NAME_PY TEXT,
    PRODUCT_NAME_WB TEXT,
    TRADE_NAME TEXT,
    TRADE_NAME_PY TEXT,
    TRADE_NAME_WB TEXT,
    SPEC TEXT,
    FULL_SPEC TEXT,
    DOSE_NAME TEXT,
    WRAP_NAME TEXT,
    UNIT_NAME TEXT,
    FACTORY_NAME TEXT,
    FACTORY_ABBR TEXT,
    FACTORY_NAME_PY TEXT,
    PRODUCT_LEVEL TEXT,
    PRODUCT_CLASS TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- A node of the organisation tree; a deleted node keeps its row with ENABLE_FLAG 'D', so the
-- organisation is not the key.
CREATE TABLE BAS_ORG_AFFILIATION (
    AFFILIATION_ID TEXT PRIMARY KEY,
    ORG_ID TEXT NOT NULL,
    PARENT_ORGID TEXT,
    TREE_CODE TEXT,
    TREE_LEVEL TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME
);

CREATE TABLE USR_USER (
    USER_ID TEXT PRIMARY KEY,
    USER_CODE TEXT,
    USER_NAME TEXT,
    ORG_ID TEXT,
    ENABLE_FLAG TEXT,
    REMARK TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

CREATE TABLE UNI_UNION (
    UNION_ID TEXT PRIMARY KEY,
    PARENT_ID TEXT,
    UNION_CODE TEXT,
    UNION_NAME TEXT,
    UNION_TYPE TEXT,
    REGION_ID TEXT,
    MASTER_ORGID TEXT,
    REMARK TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

CREATE TABLE UNI_ORG_TYPE (
    ORG_TYPE_ID TEXT PRIMARY KEY,
    UNION_ID TEXT NOT NULL,
    ORG_TYPE_NAME TEXT,
    BUYER_FLAG TEXT,
    SALER_FLAG TEXT,
    SENDER_FLAG TEXT,
    ADMIN_FLAG TEXT,
    REMARK TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- One row per group and organisation; leaving and re-joining revives the row.
CREATE TABLE UNI_ORG (
    UNION_ID TEXT NOT NULL,
    ORG_ID TEXT NOT NULL,
    ORG_TYPE_ID TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (UNION_ID, ORG_ID)
);

CREATE TABLE UNI_USER_UNION (
    USER_ID TEXT NOT NULL,
    UNION_ID TEXT NOT NULL,
    LAST_USER TEXT,
    LAST_USER_ID TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (USER_ID, UNION_ID)
);

CREATE TABLE UNI_PRODUCT (
    UNION_ID TEXT NOT NULL,
    PRODUCT_ID TEXT NOT NULL,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (UNION_ID, PRODUCT_ID)
);

CREATE TABLE UNI_ORG_RULE (
    ORG_ID TEXT NOT NULL,
    RULE_CODE TEXT NOT NULL,
    RULE_NAME TEXT,
    RULE_VALUE TEXT,
    VALUE_TYPE TEXT,
    REMARK TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (ORG_ID, RULE_CODE)
);

CREATE TABLE UNI_UNION_RULE (
    UNION_ID TEXT NOT NULL,
    RULE_CODE TEXT NOT NULL,
    RULE_NAME TEXT,
    RULE_VALUE TEXT,
    VALUE_TYPE TEXT,
    REMARK TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (UNION_ID, RULE_CODE)
);

-- PRICE_FIELD is the slot '01'..'09' that binds the type to PRICE_01..PRICE_09.
CREATE TABLE PRC_UNI_PRICE_TYPE (
    PRICE_TYPE_ID TEXT PRIMARY KEY,
    UNION_ID TEXT NOT NULL,
    SALE_ORGID TEXT NOT NULL,
    PRICE_NAME TEXT,
    PRICE_FIELD TEXT,
    ENABLE_FLAG TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

CREATE TABLE PRC_UNI_PRICE_PRODUCT (
    PRICE_ID TEXT PRIMARY KEY,
    UNION_ID TEXT NOT NULL,
    SALE_ORGID TEXT NOT NULL,
    SEND_ORGID TEXT,
    PRODUCT_ID TEXT NOT NULL,
    COST_PRICE NUMERIC,
    PRICE_01 NUMERIC,
    PRICE_02 NUMERIC,
    PRICE_03 NUMERIC,
    PRICE_04 NUMERIC,
    PRICE_05 NUMERIC,
    PRICE_06 NUMERIC,
    PRICE_07 NUMERIC,
    PRICE_08 NUMERIC,
    PRICE_09 NUMERIC,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- Which of a seller's price types a buying member pays: one per buyer, seller and group.
CREATE TABLE PRC_UNI_PRICE_ORG (
    UNION_ID TEXT NOT NULL,
    SALE_ORGID TEXT NOT NULL,
    BUY_ORGID TEXT NOT NULL,
    PRICE_TYPE_ID TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (UNION_ID, SALE_ORGID, BUY_ORGID)
);

-- ORD_STATE: '0' placed, '1' partly delivered, '2' delivered.
CREATE TABLE TRA_ORDER (
    ORD_ID TEXT PRIMARY KEY,
    ORD_CODE TEXT,
    ORD_DATE DATETIME,
    ORD_TYPE TEXT,
    ORD_STATE TEXT,
    ORD_REMARK TEXT,
    UNION_ID TEXT,
    BUY_ORGID TEXT,
    SALE_ORGID TEXT,
    SEND_ORGID TEXT,
    ITEM_COUNT INTEGER,
    ITEM_MONEY NUMERIC,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- SEND_QTY: quantity delivered so far; ITEM_STATE '0' open, '1' partly, '2' fully delivered.
-- An item with anything delivered cannot be rolled back.
CREATE TABLE TRA_ORDER_ITEM (
    ORD_ITEM_ID TEXT PRIMARY KEY,
    ORD_ID TEXT NOT NULL,
    PRODUCT_ID TEXT,
    HIT_PRICE NUMERIC,
    ORD_QTY NUMERIC,
    ITEM_MONEY NUMERIC,
    SEND_QTY NUMERIC,
    ITEM_STATE TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- One delivery line. SEND_FLAG '1' delivered; RECEIVE_FLAG '1' accepted by the buyer (then
-- CREATE_DATE is the acceptance time the receipt page filters on); INVOICE_RECEIVE_FLAG '1'
-- the buyer has also accepted the invoice, after which the receipt cannot be undone.
CREATE TABLE TRA_SEND (
    SEND_ID TEXT PRIMARY KEY,
    ORD_ID TEXT,
    ORD_ITEM_ID TEXT,
    ORD_CODE TEXT,
    ORD_DATE DATETIME,
    BUY_ORGID TEXT,
    SALE_ORGID TEXT,
    SEND_ORGID TEXT,
    PRODUCT_ID TEXT,
    HIT_PRICE NUMERIC,
    HIT_TYPE TEXT,
    ORD_QTY NUMERIC,
    SEND_QTY NUMERIC,
    RECEIVE_QTY NUMERIC,
    LOT_NO TEXT,
    INSURE_DATE DATETIME,
    SELL_CODE TEXT,
    INVOICE_CODE TEXT,
    SEND_FLAG TEXT,
    SEND_DATE DATETIME,
    RECEIVE_FLAG TEXT,
    RECEIVE_DATE DATETIME,
    INVOICE_RECEIVE_FLAG TEXT,
    CREATE_DATE DATETIME,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- CONFIRM_FLAG: the seller's answer, '0' none yet, '1' confirmed, '2' refused.
-- INVOICE_FLAG '1': the seller has invoiced the return.
CREATE TABLE TRA_RETURN (
    RETURN_ID TEXT PRIMARY KEY,
    SEND_ID TEXT NOT NULL,
    PRODUCT_ID TEXT,
    BUY_ORGID TEXT,
    SALE_ORGID TEXT,
    RETURN_QTY NUMERIC,
    RETURN_REASON TEXT,
    CONFIRM_FLAG TEXT,
    CONFIRM_REMARK TEXT,
    CONFIRM_DATE DATETIME,
    INVOICE_FLAG TEXT,
    CREATE_DATE DATETIME,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- SHOW_QTY: '0' the viewer sees only whether there is stock, '1' the quantity.
CREATE TABLE STK_ORG_SET (
    OWNER_ORGID TEXT NOT NULL,
    ORG_ID TEXT NOT NULL,
    SHOW_QTY TEXT,
    LAST_USER TEXT,
    LAST_USER_ID TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (OWNER_ORGID, ORG_ID)
);

CREATE TABLE TRA_BUY_CATALOG (
    CATALOG_ID TEXT PRIMARY KEY,
    CATALOG_NAME TEXT,
    BUY_ORGID TEXT NOT NULL,
    LAST_USER TEXT,
    LAST_USER_ID TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

CREATE TABLE TRA_USER_BUY_CATALOG (
    CATALOG_ID TEXT NOT NULL,
    USER_ID TEXT NOT NULL,
    BUY_ORGID TEXT,
    RELATION_FLAG TEXT,
    LAST_USER TEXT,
    LAST_USER_ID TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT,
    PRIMARY KEY (CATALOG_ID, USER_ID)
);

-- ENABLE_FLAG '1' published, '0' not yet; deleting removes the row.
CREATE TABLE SYS_AFFICHE (
    ID TEXT PRIMARY KEY,
    AFFICHE_TYPE TEXT,
    AFFICHE_TITLE TEXT,
    AFFICHE_CONTENT TEXT,
    UNION_ID TEXT,
    START_DATE DATETIME,
    END_DATE DATETIME,
    PUBLIC_FLAG TEXT,
    SALER_FLAG TEXT,
    BUYER_FLAG TEXT,
    ENABLE_FLAG TEXT,
    CREATE_USER TEXT,
    CREATE_DATE DATETIME,
    CHECK_USER TEXT,
    CHECK_DATE DATETIME,
    LAST_USER TEXT,
    LAST_USER_ID TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);

-- OPTION_TYPE: '1' insert, '2' update, '3' review, '4' disable, '5' soft delete, '6' delete.
CREATE TABLE SYS_UPDATE_LOG (
    LOG_ID INTEGER PRIMARY KEY,
    TABLE_NAME TEXT NOT NULL,
    KEY_ID1 TEXT,
    KEY_ID2 TEXT,
    USER_ID TEXT,
    USER_NAME TEXT,
    OPTION_TYPE TEXT,
    OPTION_DATE DATETIME
);
)SQL";

// Indexes for the joins and filters the windows' statements use.
const char* const kIndexes = R"SQL(
CREATE INDEX IDX_BAS_REGION_PARENT ON BAS_REGION (PARENT_ID);
CREATE INDEX IDX_BAS_REGION_CODE ON BAS_REGION (REGION_CODE);
CREATE INDEX IDX_BAS_ORG_NAME ON BAS_ORG (ORG_NAME);
CREATE INDEX IDX_BAS_ORG_REGION ON BAS_ORG (REGION_ID);
CREATE INDEX IDX_BAS_ORG_TYPE ON BAS_ORG (ORG_TYPE);
CREATE INDEX IDX_BAS_PRODUCT_NAME ON BAS_PRODUCT (PRODUCT_NAME);
CREATE INDEX IDX_BAS_ORG_AFF_ORG ON BAS_ORG_AFFILIATION (ORG_ID);
CREATE INDEX IDX_BAS_ORG_AFF_PARENT ON BAS_ORG_AFFILIATION (PARENT_ORGID);
CREATE INDEX IDX_USR_USER_ORG ON USR_USER (ORG_ID);
CREATE INDEX IDX_USR_USER_CODE ON USR_USER (USER_CODE);
CREATE INDEX IDX_UNI_UNION_PARENT ON UNI_UNION (PARENT_ID);
CREATE INDEX IDX_UNI_UNION_CODE ON UNI_UNION (UNION_CODE);
CREATE INDEX IDX_UNI_ORG_TYPE_UNION ON UNI_ORG_TYPE (UNION_ID);
CREATE INDEX IDX_UNI_ORG_ORG ON UNI_ORG (ORG_ID);
CREATE INDEX IDX_UNI_USER_UNION_UNION ON UNI_USER_UNION (UNION_ID);
CREATE INDEX IDX_UNI_PRODUCT_PRODUCT ON UNI_PRODUCT (PRODUCT_ID);
CREATE INDEX IDX_PRC_TYPE_OWNER ON PRC_UNI_PRICE_TYPE (UNION_ID, SALE_ORGID);
CREATE INDEX IDX_PRC_PRODUCT_OWNER ON PRC_UNI_PRICE_PRODUCT (UNION_ID, SALE_ORGID, PRODUCT_ID);
CREATE INDEX IDX_PRC_ORG_TYPE ON PRC_UNI_PRICE_ORG (PRICE_TYPE_ID);
CREATE INDEX IDX_TRA_ORDER_DATE ON TRA_ORDER (ORD_DATE);
CREATE INDEX IDX_TRA_ORDER_CODE ON TRA_ORDER (ORD_CODE);
CREATE INDEX IDX_TRA_ORDER_BUYER ON TRA_ORDER (BUY_ORGID);
CREATE INDEX IDX_TRA_ORDER_ITEM_ORDER ON TRA_ORDER_ITEM (ORD_ID);
CREATE INDEX IDX_TRA_ORDER_ITEM_PRODUCT ON TRA_ORDER_ITEM (PRODUCT_ID);
CREATE INDEX IDX_TRA_SEND_ITEM ON TRA_SEND (ORD_ITEM_ID);
CREATE INDEX IDX_TRA_SEND_ORDER ON TRA_SEND (ORD_ID);
CREATE INDEX IDX_TRA_SEND_CODE ON TRA_SEND (ORD_CODE);
CREATE INDEX IDX_TRA_SEND_CREATED ON TRA_SEND (CREATE_DATE);
CREATE INDEX IDX_TRA_RETURN_SEND ON TRA_RETURN (SEND_ID);
CREATE INDEX IDX_STK_ORG_SET_ORG ON STK_ORG_SET (ORG_ID);
CREATE INDEX IDX_TRA_BUY_CATALOG_ORG ON TRA_BUY_CATALOG (BUY_ORGID);
CREATE INDEX IDX_TRA_USER_BUY_CATALOG_USER ON TRA_USER_BUY_CATALOG (USER_ID);
CREATE INDEX IDX_SYS_AFFICHE_UNION ON SYS_AFFICHE (UNION_ID);
CREATE INDEX IDX_SYS_AFFICHE_CREATED ON SYS_AFFICHE (CREATE_DATE);
CREATE INDEX IDX_SYS_UPDATE_LOG_KEY ON SYS_UPDATE_LOG (TABLE_NAME, KEY_ID1, KEY_ID2);
)SQL";

// The member-add list reads organisations in name order and filters on ENABLE_FLAG: with
// both and the key in the index it never visits the table rows.
const char* const kCoveringOrgNameIndex = R"SQL(
DROP INDEX IDX_BAS_ORG_NAME;
CREATE INDEX IDX_BAS_ORG_NAME_ENABLED ON BAS_ORG (ORG_NAME, ENABLE_FLAG, ORG_ID);
)SQL";

// The quote window counts a group's live products with the seller's live price rows: with
// LAST_OPERATE in each index the join never visits the table rows.
const char* const kCoveringPriceJoinIndexes = R"SQL(
CREATE INDEX IDX_UNI_PRODUCT_LIVE ON UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE);
CREATE INDEX IDX_BAS_PRODUCT_LIVE ON BAS_PRODUCT (PRODUCT_ID, LAST_OPERATE);
DROP INDEX IDX_PRC_PRODUCT_OWNER;
CREATE INDEX IDX_PRC_PRODUCT_LIVE
    ON PRC_UNI_PRICE_PRODUCT (UNION_ID, SALE_ORGID, PRODUCT_ID, LAST_OPERATE);
)SQL";

// The user picker counts every enabled user of the live organisations: with the enabled flag
// and the key beside the organisation the count never visits the users' table rows.
const char* const kCoveringUserOrgIndex = R"SQL(
DROP INDEX IDX_USR_USER_ORG;
CREATE INDEX IDX_USR_USER_ORG_ENABLED ON USR_USER (ORG_ID, ENABLE_FLAG, USER_ID);
)SQL";

// The announcement list reads its groups' announcements by creation date, and the change-log
// viewer one record's changes newest first: each finds its rows in their order in an index.
const char* const kAfficheIndexes = R"SQL(
CREATE INDEX IDX_SYS_AFFICHE_UNION_CREATED ON SYS_AFFICHE (UNION_ID, CREATE_DATE);
DROP INDEX IDX_SYS_AFFICHE_UNION;
CREATE INDEX IDX_SYS_UPDATE_LOG_KEY_DATE ON SYS_UPDATE_LOG (TABLE_NAME, KEY_ID1, OPTION_DATE);
)SQL";

// The stock-open grid sorts every live setting by both organisations' names: with the name
// beside the key each lookup reads the index alone.
const char* const kOrgIdNameIndex = R"SQL(
CREATE INDEX IDX_BAS_ORG_ID_NAME ON BAS_ORG (ORG_ID, ORG_NAME);
)SQL";

// Operators' password hashes, one per user; no statement of the query servlet may read it.
const char* const kAccounts = R"SQL(
CREATE TABLE SYS_ACCOUNT (
    USER_ID TEXT PRIMARY KEY,
    PASSWORD_HASH TEXT NOT NULL,
    LAST_UPDATE DATETIME
);
)SQL";

// The return page's default week filters returns on their last change.
const char* const kReturnUpdateIndex = R"SQL(
CREATE INDEX IDX_TRA_RETURN_UPDATED ON TRA_RETURN (LAST_UPDATE);
)SQL";

// Each changed field of a logged change, keyed to its SYS_UPDATE_LOG row; values keep the
// stored type (no column affinity). Inserts list new values, deletes old ones.
const char* const kUpdateLogFields = R"SQL(
CREATE TABLE SYS_UPDATE_LOG_FIELD (
    LOG_ID INTEGER NOT NULL,
    FIELD_NO INTEGER NOT NULL,
    FIELD_NAME TEXT NOT NULL,
    OLD_VALUE,
    NEW_VALUE,
    PRIMARY KEY (LOG_ID, FIELD_NO)
);
)SQL";

// Who may sign in to the operators' workbench: a right of the server's own, beside the
// platform's user rows (which the windows read and edit), out of every statement's reach. A
// database made before the right existed gives it to the users of the organisation that the
// administrator "admin" works for, so that its operators keep their workbench.
const char* const kWorkbenchOperators = R"SQL(
CREATE TABLE TRAVO_WORKBENCH_OPERATOR (
    USER_ID TEXT PRIMARY KEY,
    GRANTED_DATE DATETIME
);
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID)
SELECT USER_ID FROM USR_USER WHERE ORG_ID IN
    (SELECT ORG_ID FROM USR_USER WHERE USER_CODE = 'admin' AND ORG_ID IS NOT NULL);
)SQL";

// The buyer order list counts every live item of every live order with its buyer, sender
// and product: with the live flags and join keys in the indexes the count reads no table rows.
const char* const kCoveringOrderCountIndexes = R"SQL(
CREATE INDEX IDX_TRA_ORDER_LIVE ON TRA_ORDER (LAST_OPERATE, ORD_ID, BUY_ORGID, SEND_ORGID);
CREATE INDEX IDX_TRA_ORDER_ITEM_LIVE ON TRA_ORDER_ITEM (ORD_ID, LAST_OPERATE, PRODUCT_ID);
DROP INDEX IDX_TRA_ORDER_ITEM_ORDER;
)SQL";

// Orders name their buyer and sender and items their product by key: declared as references,
// the count of a list joining them may leave those tables out (each order has its partners).
// SQLite declares a reference only with the table, so both tables are made anew.
const char* const kOrderReferences = R"SQL(
CREATE TABLE TRA_ORDER_REFERENCED (
    ORD_ID TEXT PRIMARY KEY,
    ORD_CODE TEXT,
    ORD_DATE DATETIME,
    ORD_TYPE TEXT,
    ORD_STATE TEXT,
    ORD_REMARK TEXT,
    UNION_ID TEXT,
    BUY_ORGID TEXT REFERENCES BAS_ORG (ORG_ID),
    SALE_ORGID TEXT,
    SEND_ORGID TEXT REFERENCES BAS_ORG (ORG_ID),
    ITEM_COUNT INTEGER,
    ITEM_MONEY NUMERIC,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);
INSERT INTO TRA_ORDER_REFERENCED (ORD_ID, ORD_CODE, ORD_DATE, ORD_TYPE, ORD_STATE, ORD_REMARK,
    UNION_ID, BUY_ORGID, SALE_ORGID, SEND_ORGID, ITEM_COUNT, ITEM_MONEY, LAST_USER, LAST_UPDATE,
    LAST_OPERATE)
SELECT ORD_ID, ORD_CODE, ORD_DATE, ORD_TYPE, ORD_STATE, ORD_REMARK, UNION_ID, BUY_ORGID,
    SALE_ORGID, SEND_ORGID, ITEM_COUNT, ITEM_MONEY, LAST_USER, LAST_UPDATE, LAST_OPERATE
FROM TRA_ORDER;
DROP TABLE TRA_ORDER;
ALTER TABLE TRA_ORDER_REFERENCED RENAME TO TRA_ORDER;
CREATE INDEX IDX_TRA_ORDER_DATE ON TRA_ORDER (ORD_DATE);
CREATE INDEX IDX_TRA_ORDER_CODE ON TRA_ORDER (ORD_CODE);
CREATE INDEX IDX_TRA_ORDER_BUYER ON TRA_ORDER (BUY_ORGID);
CREATE INDEX IDX_TRA_ORDER_LIVE ON TRA_ORDER (LAST_OPERATE, ORD_ID, BUY_ORGID, SEND_ORGID);
CREATE TABLE TRA_ORDER_ITEM_REFERENCED (
    ORD_ITEM_ID TEXT PRIMARY KEY,
    ORD_ID TEXT NOT NULL,
    PRODUCT_ID TEXT REFERENCES BAS_PRODUCT (PRODUCT_ID),
    HIT_PRICE NUMERIC,
    ORD_QTY NUMERIC,
    ITEM_MONEY NUMERIC,
    SEND_QTY NUMERIC,
    ITEM_STATE TEXT,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);
INSERT INTO TRA_ORDER_ITEM_REFERENCED (ORD_ITEM_ID, ORD_ID, PRODUCT_ID, HIT_PRICE, ORD_QTY,
    ITEM_MONEY, SEND_QTY, ITEM_STATE, LAST_USER, LAST_UPDATE, LAST_OPERATE)
SELECT ORD_ITEM_ID, ORD_ID, PRODUCT_ID, HIT_PRICE, ORD_QTY, ITEM_MONEY, SEND_QTY, ITEM_STATE,
    LAST_USER, LAST_UPDATE, LAST_OPERATE
FROM TRA_ORDER_ITEM;
DROP TABLE TRA_ORDER_ITEM;
ALTER TABLE TRA_ORDER_ITEM_REFERENCED RENAME TO TRA_ORDER_ITEM;
CREATE INDEX IDX_TRA_ORDER_ITEM_PRODUCT ON TRA_ORDER_ITEM (PRODUCT_ID);
CREATE INDEX IDX_TRA_ORDER_ITEM_LIVE ON TRA_ORDER_ITEM (ORD_ID, LAST_OPERATE, PRODUCT_ID);
)SQL";

// Deliveries name their buyer, seller, sender and product by key as orders do: the receipt
// and return lists' counts may then leave those tables out.
const char* const kDeliveryReferences = R"SQL(
CREATE TABLE TRA_SEND_REFERENCED (
    SEND_ID TEXT PRIMARY KEY,
    ORD_ID TEXT,
    ORD_ITEM_ID TEXT,
    ORD_CODE TEXT,
    ORD_DATE DATETIME,
    BUY_ORGID TEXT REFERENCES BAS_ORG (ORG_ID),
    SALE_ORGID TEXT REFERENCES BAS_ORG (ORG_ID),
    SEND_ORGID TEXT REFERENCES BAS_ORG (ORG_ID),
    PRODUCT_ID TEXT REFERENCES BAS_PRODUCT (PRODUCT_ID),
    HIT_PRICE NUMERIC,
    HIT_TYPE TEXT,
    ORD_QTY NUMERIC,
    SEND_QTY NUMERIC,
    RECEIVE_QTY NUMERIC,
    LOT_NO TEXT,
    INSURE_DATE DATETIME,
    SELL_CODE TEXT,
    INVOICE_CODE TEXT,
    SEND_FLAG TEXT,
    SEND_DATE DATETIME,
    RECEIVE_FLAG TEXT,
    RECEIVE_DATE DATETIME,
    INVOICE_RECEIVE_FLAG TEXT,
    CREATE_DATE DATETIME,
    LAST_USER TEXT,
    LAST_UPDATE DATETIME,
    LAST_OPERATE TEXT
);
INSERT INTO TRA_SEND_REFERENCED (SEND_ID, ORD_ID, ORD_ITEM_ID, ORD_CODE, ORD_DATE, BUY_ORGID,
    SALE_ORGID, SEND_ORGID, PRODUCT_ID, HIT_PRICE, HIT_TYPE, ORD_QTY, SEND_QTY, RECEIVE_QTY,
    LOT_NO, INSURE_DATE, SELL_CODE, INVOICE_CODE, SEND_FLAG, SEND_DATE, RECEIVE_FLAG,
    RECEIVE_DATE, INVOICE_RECEIVE_FLAG, CREATE_DATE, LAST_USER, LAST_UPDATE, LAST_OPERATE)
SELECT SEND_ID, ORD_ID, ORD_ITEM_ID, ORD_CODE, ORD_DATE, BUY_ORGID, SALE_ORGID, SEND_ORGID,
    PRODUCT_ID, HIT_PRICE, HIT_TYPE, ORD_QTY, SEND_QTY, RECEIVE_QTY, LOT_NO, INSURE_DATE,
    SELL_CODE, INVOICE_CODE, SEND_FLAG, SEND_DATE, RECEIVE_FLAG, RECEIVE_DATE,
    INVOICE_RECEIVE_FLAG, CREATE_DATE, LAST_USER, LAST_UPDATE, LAST_OPERATE
FROM TRA_SEND;
DROP TABLE TRA_SEND;
ALTER TABLE TRA_SEND_REFERENCED RENAME TO TRA_SEND;
CREATE INDEX IDX_TRA_SEND_ITEM ON TRA_SEND (ORD_ITEM_ID);
CREATE INDEX IDX_TRA_SEND_ORDER ON TRA_SEND (ORD_ID);
CREATE INDEX IDX_TRA_SEND_CODE ON TRA_SEND (ORD_CODE);
CREATE INDEX IDX_TRA_SEND_CREATED ON TRA_SEND (CREATE_DATE);
)SQL";

// Products by name with their key beside it: a list ordered by name and then key (as every
// paged list's order is made total) walks the index instead of sorting each run of equal
// names. The enabled live products by key, read from the index alone, feed the group
// product window's anti-join with the group's products.
const char* const kProductOrderIndexes = R"SQL(
DROP INDEX IDX_BAS_PRODUCT_NAME;
CREATE INDEX IDX_BAS_PRODUCT_NAME_KEY ON BAS_PRODUCT (PRODUCT_NAME, PRODUCT_ID);
CREATE INDEX IDX_BAS_PRODUCT_ENABLED_LIVE ON BAS_PRODUCT (ENABLE_FLAG, LAST_OPERATE, PRODUCT_ID);
)SQL";

// SQLite declares a reference without checking the rows already there; readers rely on it, so
// a step that declares one stops (and changes nothing) while any row lacks its partner.
void requireKeptReferences(Connection& connection, const Migration& step)
{
    Statement orphans(connection, "SELECT \"table\", \"parent\", COUNT(*) FROM"
                                  " pragma_foreign_key_check GROUP BY 1, 2");
    if (!orphans.step())
        return;
    throw std::runtime_error("schema step " + std::to_string(step.version) + " (" + step.description
                             + ") refused: " + std::to_string(orphans.integer(2)) + " rows of "
                             + orphans.text(0) + " name a " + orphans.text(1)
                             + " row that does not exist; correct or remove them and start again");
}

// The tables the planner has statistics of; none before the first ANALYZE.
std::set<std::string> tablesWithStatistics(Connection& connection)
{
    std::set<std::string> tables;
    Statement exists(connection, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'");
    if (exists.step() && exists.integer(0) == 0)
        return tables;
    Statement measured(connection, "SELECT DISTINCT tbl FROM sqlite_stat1");
    while (measured.step())
        tables.insert(measured.text(0));
    return tables;
}

// Whether every index of the table has its statistics; a step's new index has none.
bool indexesMeasured(Connection& connection, const std::string& table)
{
    Statement unmeasured(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"
                                     " AND tbl_name = ?1 AND name NOT IN"
                                     " (SELECT idx FROM sqlite_stat1 WHERE tbl = ?1"
                                     " AND idx IS NOT NULL)");
    unmeasured.bind(1, table);
    return unmeasured.step() && unmeasured.integer(0) == 0;
}

// A step that makes a table anew drops its statistics, and one that adds an index has none
// for it; without them the planner guesses, and a list's plan may change.
void measureAgain(Connection& connection, const std::set<std::string>& measured)
{
    const std::set<std::string> still = tablesWithStatistics(connection);
    for (const std::string& table : measured) {
        if (table.find('"') != std::string::npos
            || (still.count(table) && indexesMeasured(connection, table)))
            continue;
        bool exists = false;
        {
            Statement find(connection,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
            find.bind(1, table);
            exists = find.step() && find.integer(0) == 1;
        }
        if (exists)
            connection.exec("ANALYZE \"" + table + "\"");
    }
}

} // namespace

const std::vector<Migration>& schemaMigrations()
{
    static const std::vector<Migration> migrations = {
        {1, "base tables", kBaseTables},
        {2, "indexes for joins and filters", kIndexes},
        {3, "organisation names with the enabled flag", kCoveringOrgNameIndex},
        {4, "live flags in the quote window's join indexes", kCoveringPriceJoinIndexes},
        {5, "users by organisation with the enabled flag", kCoveringUserOrgIndex},
        {6, "returns by their last change", kReturnUpdateIndex},
        {7, "organisation names beside their keys", kOrgIdNameIndex},
        {11, "announcements by group and creation date, change logs by date", kAfficheIndexes},
        {12, "changed fields of the change log", kUpdateLogFields},
        {13, "operator accounts", kAccounts},
        {14, "workbench operators", kWorkbenchOperators},
        {15, "live flags in the order count's join indexes", kCoveringOrderCountIndexes},
        {16, "orders' references to organisations and products", kOrderReferences},
        {17, "deliveries' references to organisations and products", kDeliveryReferences},
        {18, "product names beside their keys, enabled live products", kProductOrderIndexes},
    };
    return migrations;
}

// The highest version in the list, now 13. migrate() uses it both as the default target and as the
// limit above which it refuses a database.
int latestSchemaVersion()
{
    // Starting from 0 means an empty list yields 0, the same number a database without any steps
    // reports.
    int latest = 0;
    // Looks at each step rather than taking the last one, since the list need not be sorted.
    for (const Migration& step : schemaMigrations())
        latest = std::max(latest, step.version);
    return latest;
}

// SQLite keeps user_version in the database file and reports 0 until it is set, so a new database
// counts as having no steps and gets them from step 1 on. A database that already has these tables
// but still reports 0 would also start at step 1 and fail there, because the CREATE TABLE
// statements have no IF NOT EXISTS.
int schemaVersion(Connection& connection)
{
    Statement query(connection, "PRAGMA user_version");
    query.step();
    // SQLite stores this number as a 32-bit signed integer, so the cast to int loses nothing.
    return static_cast<int>(query.integer(0));
}

void migrate(Connection& connection, int targetVersion)
{
    if (targetVersion < 0)
        targetVersion = latestSchemaVersion();
    int current = schemaVersion(connection);
    if (current > latestSchemaVersion())
        throw std::runtime_error("database schema version " + std::to_string(current)
                                 + " is newer than this server ("
                                 + std::to_string(latestSchemaVersion()) + ")");
    // In version order whatever the list's order, so that no step is ever skipped.
    std::vector<const Migration*> ordered;
    for (const Migration& step : schemaMigrations())
        ordered.push_back(&step);
    std::sort(ordered.begin(), ordered.end(),
              [](const Migration* a, const Migration* b) { return a->version < b->version; });
    for (const Migration* next : ordered) {
        const Migration& step = *next;
        if (step.version <= current || step.version > targetVersion)
            continue;
        Transaction transaction(connection);
        const std::set<std::string> measured = tablesWithStatistics(connection);
        connection.exec(step.sql);
        if (step.sql.find(" REFERENCES ") != std::string::npos)
            requireKeptReferences(connection, step);
        measureAgain(connection, measured);
        connection.exec("PRAGMA user_version = " + std::to_string(step.version));
        transaction.commit();
    }
}

} // namespace travo::db
