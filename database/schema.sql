-- Pelora database schema.
-- One file for SQLite and PostgreSQL 15: plain SQL types only.
-- Text widths are the byte limits of the Chinese code page (a Chinese
-- character counts 2). PostgreSQL counts characters, so every value that
-- passes the program's byte check fits.
-- Record ids are 16-bit and are assigned by the program as the largest id
-- plus one. References between tables are plain values: no foreign keys.
-- Dates are stored as text "yyyy-mm-dd", times of day as "hh:mm", fee months
-- as "yyyymm".

-- Users of the program: one row per user, the built-in administrator
-- "系统管理员" is written by the set-up command.
-- mm holds the password in its stored (hashed) form, so it is wider than the
-- 8-byte password itself. Rows with a plain-text password still fit.
CREATE TABLE qx_yh (
    yhid smallint PRIMARY KEY,
    yhm varchar(10),
    mm varchar(128),
    UNIQUE (yhm)
)
;

-- Permissions: one row per user and module code (1 to 28) with the level
-- 0 none, 1 read-only, 2 read and write.
CREATE TABLE qx_qx (
    yhid smallint,
    mkdh smallint,
    qyz smallint,
    PRIMARY KEY (yhid, mkdh)
)
;

-- Parameters: the names of the drop-down value lists. The rows are seeded
-- and never added or deleted by the program.
-- csmc: the longest name is 7 Chinese characters, 20 bytes leave room.
CREATE TABLE csm (
    id smallint PRIMARY KEY,
    csmc varchar(20),
    csms varchar(200)
)
;

-- Parameter values: any number of values per parameter id, no key of their
-- own. The widest value limit of any parameter is 20 bytes.
CREATE TABLE csz (
    id smallint,
    csz varchar(20)
)
;

-- Buildings. Column order is relied on by "select *".
CREATE TABLE fc_zy (
    id smallint PRIMARY KEY,
    dlmc varchar(40),
    dlwz varchar(30),
    kfs varchar(30),
    cjs varchar(30),
    kgrq varchar(10),
    jgrq varchar(10),
    rzrq varchar(10),
    lcs integer,
    fjs integer,
    zdmj numeric(10,2),
    jzmj numeric(10,2),
    symj numeric(10,2),
    lhfgl numeric(5,2),
    UNIQUE (dlmc)
)
;

-- Rooms. A room names its building by the building's name. Room numbers are
-- unique across all buildings. Column order is relied on by "select *".
CREATE TABLE fc_cc (
    id smallint PRIMARY KEY,
    dlmc varchar(40),
    fjh varchar(10),
    symj numeric(10,2),
    fjlx varchar(20),
    fjbz varchar(20),
    zlzk varchar(10),
    bz varchar(200),
    UNIQUE (fjh)
)
;

-- Customers (tenant companies). The Chinese name zwmc is how the rest of
-- the system names a customer. Column order is relied on by the loaders.
CREATE TABLE kg_kh (
    id smallint PRIMARY KEY,
    zwmc varchar(40),
    ywmc varchar(40),
    qyxz varchar(20),
    zczj numeric(10,2),
    qyjyfw varchar(250),
    frdb varchar(10),
    lxr varchar(10),
    dh varchar(20),
    cz varchar(20),
    mail varchar(20),
    UNIQUE (zwmc)
)
;

-- Leases: one row per leased room, at most one lease per room.
-- Exactly these 16 columns in this order (the lease printout reads by
-- position). qx is the term in months with one decimal. Its box has no
-- length limit, 10 digits leave ample room.
CREATE TABLE kg_zl (
    id smallint PRIMARY KEY,
    kssj varchar(10),
    qx numeric(10,1),
    khid smallint,
    fjid smallint,
    zymj numeric(10,2),
    dj numeric(10,2),
    glf numeric(10,2),
    mztj varchar(100),
    tbtj varchar(100),
    sbds numeric(10,2),
    dbds numeric(10,2),
    qbds numeric(10,2),
    khdb varchar(10),
    jbr varchar(10),
    bz varchar(200),
    UNIQUE (fjid)
)
;

-- Items handed over with a lease. khid is the lease id (kg_zl.id), not a
-- customer id. Exactly three columns in this order, no key of their own.
-- wpsl: a quantity of at most 4 digits.
CREATE TABLE kf_wp (
    khid smallint,
    wpmc varchar(20),
    wpsl integer
)
;

-- Move-in checklists: at most one per owner. Owner and room are stored as
-- text. The counts and meter readings are text columns because an edit
-- writes an empty box as empty text. Column order is relied on (inserts and
-- the printout go by position).
-- Location and UseType hold a choice of a short fixed list ("E"/"S"/"W"/"N",
-- "租"/"购"), 10 bytes are chosen. The meter readings have no limit of
-- their own, 20 bytes are chosen.
CREATE TABLE yan_list (
    ID smallint PRIMARY KEY,
    Owner varchar(50),
    Location varchar(10),
    RoomNum varchar(10),
    UseType varchar(10),
    Qiangmian varchar(500),
    ChuangB varchar(500),
    Tianhua varchar(500),
    Skylight varchar(500),
    DianQiCha varchar(5),
    DianHCha varchar(5),
    KongKai varchar(5),
    LightBox varchar(5),
    DaylightKai varchar(5),
    DaylightGuan varchar(5),
    TongDeng varchar(5),
    SheDeng varchar(5),
    CarpetColor varchar(10),
    Sprayer varchar(5),
    SmokeSensor varchar(5),
    Speaker varchar(5),
    WindOuter varchar(5),
    AirReturn varchar(5),
    DoorKey varchar(5),
    MaiboxKey varchar(5),
    WaterB varchar(20),
    ElectricB varchar(20),
    Other varchar(5000),
    UNIQUE (Owner)
)
;

-- Fee items. Fee records name an item by XMMC.
-- ZNJSQBL is the late-fee rate per day of delay. Its box takes 8
-- characters, so up to 8 whole digits or 7 decimals are kept.
CREATE TABLE SF_SX (
    ID smallint PRIMARY KEY,
    XMMC varchar(20),
    XMSM varchar(200),
    ZNJSQBL numeric(15,7),
    BZDJ numeric(10,2),
    DJFS varchar(10),
    BZ varchar(200),
    UNIQUE (XMMC)
)
;

-- Fee records: one fee of one customer for one month (SSYF "yyyymm").
-- -999 in SYDS, BYDS, sjyl, cl, OldB and NewB means "does not apply".
-- fylx holds "常规类费用" or "走表类费用" (10 bytes). Btype holds "4", "6"
-- or empty. cl is the meter multiplier: normally whole, but its box takes
-- two decimals, so it is kept as a decimal. FYJE and ZNJ are computed
-- amounts in yuan and may exceed the 8 characters of their boxes. sjyl is
-- the usage with up to 6 decimals. hl is yuan per dollar, up to 6 decimals.
CREATE TABLE SF_ST (
    ID smallint PRIMARY KEY,
    SSYF varchar(6),
    fylx varchar(10),
    GSMC varchar(40),
    XMmc varchar(20),
    bmc varchar(20),
    CBRQ varchar(10),
    SYDS numeric(10,2),
    BYDS numeric(10,2),
    FYJE numeric(14,2),
    JFXQ varchar(10),
    JFQK varchar(8),
    JFRQ varchar(10),
    ZNJ numeric(14,2),
    JKR varchar(10),
    BZ varchar(200),
    cl numeric(10,2),
    hl numeric(14,6),
    Btype varchar(2),
    sjyl numeric(20,6),
    TType integer,
    OldB numeric(10,2),
    NewB numeric(10,2),
    -- A customer pays a fee of one type and item once a month; two desks
    -- saving the same fee at one moment cannot both succeed.
    UNIQUE (SSYF, fylx, GSMC, XMmc)
)
;

-- Renovation applications. sqbh is "ZX-" and six digits. fhid is the room
-- (fc_cc.id), khid the customer (kg_kh.id). Column order is relied on.
CREATE TABLE kf_zx (
    id smallint PRIMARY KEY,
    sqbh varchar(9),
    fhid smallint,
    khid smallint,
    xm varchar(50),
    ksrq varchar(10),
    wcrq varchar(10),
    sqrq varchar(10),
    gcsp varchar(10),
    gcyj varchar(100),
    wysp varchar(10),
    wyyj varchar(100)
)
;

-- Renovation acceptances: at most one per application (xzid is kf_zx.id).
CREATE TABLE kf_ys (
    id smallint PRIMARY KEY,
    yssj varchar(10),
    xzid smallint,
    ysxm varchar(20),
    ysjg varchar(200),
    bz varchar(50),
    UNIQUE (xzid)
)
;

-- Fee lines of an acceptance: id numbers the lines 1..n within one
-- acceptance (xzid is kf_ys.id). Written by position. The fifth column is
-- unused and always Null.
CREATE TABLE kf_sf (
    id smallint,
    xzid smallint,
    fymc varchar(20),
    je numeric(10,2),
    bz varchar(50),
    PRIMARY KEY (xzid, id)
)
;

-- Commissioned paid services: at most one per customer. The customer and
-- the room are stored as text. An empty amount is stored as Null.
-- Column order is relied on.
CREATE TABLE wt_fw (
    ID smallint PRIMARY KEY,
    Company_name varchar(50),
    Room_ID varchar(10),
    Service_content varchar(1000),
    Plight_time varchar(10),
    Finish_date varchar(10),
    Inform_department varchar(10),
    Inform_date varchar(10),
    Unit_price numeric(10,2),
    Total_price numeric(10,2),
    Capture_date varchar(10),
    Late_fee numeric(10,2),
    Capture_man varchar(10),
    UNIQUE (Company_name)
)
;

-- Service dispatch orders. fwbh is "PG-" and six digits. Column order is
-- relied on.
CREATE TABLE kf_pg (
    id smallint PRIMARY KEY,
    fwbh varchar(9),
    fhid smallint,
    khid smallint,
    xm varchar(50),
    ksrq varchar(10),
    wcrq varchar(10),
    jdrq varchar(10),
    wxr varchar(10),
    jlr varchar(10),
    wlf numeric(10,2),
    fwf numeric(10,2),
    wlmc varchar(40),
    yhys varchar(100),
    bz varchar(200)
)
;

-- Complaints with their handling. gh is "TS-" and six digits. The handling
-- columns (clbm to zgyj, and clbz) stay Null until the complaint is handled.
-- Column order is relied on.
CREATE TABLE kf_wz (
    id smallint PRIMARY KEY,
    gh varchar(9),
    khid smallint,
    tsrq varchar(10),
    tsfs varchar(20),
    tslx varchar(20),
    tsbm varchar(40),
    tsnr varchar(50),
    jbr varchar(10),
    clbm varchar(50),
    clr varchar(10),
    clrq varchar(10),
    cljg varchar(50),
    hfr varchar(10),
    hffs varchar(20),
    hfrq varchar(10),
    myd varchar(50),
    zgyj varchar(100),
    bz varchar(200),
    clbz varchar(200)
)
;

-- Document archive. nr holds the bytes of the attached word-processor file
-- (binary, Null when the record has none).
CREATE TABLE wd_wd (
    ID smallint PRIMARY KEY,
    wdbh varchar(10),
    wdlx varchar(20),
    xwbm varchar(20),
    xwdx varchar(20),
    wjzt varchar(100),
    sxrq varchar(10),
    wjm varchar(100),
    bz varchar(200),
    nr bytea
)
;

-- Equipment register. zcbh (asset number) is unique. The other engineering
-- tables name an item by it. sybm is written by no window, 20 bytes are
-- chosen, as for a department. nr holds the bytes of the attached document.
CREATE TABLE gs_sb (
    id smallint PRIMARY KEY,
    sblx varchar(20),
    sbmc varchar(20),
    zcbh varchar(20),
    sybm varchar(20),
    sccj varchar(50),
    ccrq varchar(10),
    azwz varchar(100),
    azrq varchar(10),
    yz numeric(10,2),
    zjnx numeric(6,2),
    bz varchar(200),
    nr bytea,
    UNIQUE (zcbh)
)
;

-- Maintenance plans.
CREATE TABLE gs_bj (
    id smallint PRIMARY KEY,
    zcbh varchar(20),
    bydw varchar(50),
    fzr varchar(10),
    byr varchar(10),
    ksrq varchar(10),
    byzq varchar(20),
    bz varchar(200)
)
;

-- Maintenance records.
CREATE TABLE gs_br (
    id smallint PRIMARY KEY,
    zcbh varchar(20),
    bydw varchar(50),
    byr varchar(10),
    byrq varchar(10),
    bynr varchar(100),
    bz varchar(200)
)
;

-- Repair requests. sqdh (request number) is unique. Repair log entries name
-- a request by it.
CREATE TABLE gs_ws (
    id smallint PRIMARY KEY,
    sqdh varchar(10),
    sqr varchar(10),
    sqdw varchar(50),
    sqrq varchar(10),
    sqyy varchar(100),
    lxdh varchar(15),
    bz varchar(200),
    UNIQUE (sqdh)
)
;

-- Repair log. fprs (people assigned, up to 4 digits) and wxfy (cost, up to
-- 8 characters) are written as the typed text and may be empty, so they are
-- text columns.
CREATE TABLE gs_wr (
    id smallint PRIMARY KEY,
    wxsqdh varchar(10),
    zcbh varchar(20),
    wxfzr varchar(10),
    bxyyfx varchar(200),
    fprs varchar(4),
    wxrq varchar(10),
    wxxz varchar(10),
    gzyy varchar(200),
    wxnr varchar(100),
    wcrq varchar(10),
    wxfy varchar(8),
    fyms varchar(200),
    wxjg varchar(10),
    wxfyy varchar(100),
    ysr varchar(10),
    bz varchar(200)
)
;

-- Cleaning areas. bjmc is unique. Column order is relied on.
CREATE TABLE bh_bj (
    id smallint PRIMARY KEY,
    bjmc varchar(20),
    bjlx varchar(20),
    bjrq varchar(10),
    fzr varchar(10),
    bjzq varchar(10),
    kssj varchar(10),
    jssj varchar(10),
    gwyq varchar(50),
    bz varchar(100),
    UNIQUE (bjmc)
)
;

-- Greening records. Column order is relied on.
CREATE TABLE bh_lh (
    id smallint PRIMARY KEY,
    mc varchar(20),
    qy varchar(20),
    fzr varchar(10),
    zzdd varchar(20),
    zzrq varchar(10),
    sfjg varchar(10),
    sfrq varchar(10),
    jsjg varchar(10),
    jsrq varchar(10),
    zysx varchar(50),
    gzyq varchar(50),
    bz varchar(100)
)
;

-- Cleaning-service agreements: one per customer. Customer and room are
-- stored as text. The number columns hold the typed number text and may be
-- empty, so they are text columns. Column order is relied on.
CREATE TABLE qj_fw (
    Q_ID smallint PRIMARY KEY,
    Company_name varchar(50),
    Room_ID varchar(10),
    Service_content varchar(1000),
    Service_area varchar(10),
    Unit_price varchar(8),
    Start_date varchar(10),
    End_date varchar(10),
    Months varchar(10),
    Per_price varchar(8),
    Total_price varchar(8),
    Capture_date varchar(10),
    Capture_log varchar(1000),
    Late_fee varchar(8),
    Capture_man varchar(10),
    Underwrite_date varchar(10),
    UNIQUE (Company_name)
)
;

-- Guard duty log. Times are "hh:mm". Column order is relied on.
CREATE TABLE ba_db (
    id smallint PRIMARY KEY,
    xm varchar(10),
    dbwz varchar(40),
    dbrq varchar(10),
    qssj varchar(5),
    zzsj varchar(5),
    sjsj varchar(5),
    sjms varchar(50),
    bz varchar(100)
)
;

-- Car-park agreements: one per customer. Every value is written and read as
-- text. Column order is relied on.
CREATE TABLE ba_tc (
    id smallint PRIMARY KEY,
    Company_name varchar(50),
    CP_num varchar(10),
    CP_total_nums varchar(10),
    Start_date varchar(10),
    End_date varchar(10),
    Months varchar(10),
    Unit_price varchar(8),
    Total_price varchar(8),
    Capture_to_date varchar(10),
    Capture_date varchar(10),
    Capture_log varchar(1000),
    Late_fee varchar(8),
    Capture_man varchar(10),
    Underwrite_date varchar(10),
    UNIQUE (Company_name)
)
;

-- Fire records. sjsj is "hh:mm". Column order is relied on.
CREATE TABLE ba_xf (
    id smallint PRIMARY KEY,
    sjrq varchar(10),
    sjsj varchar(5),
    sjlx varchar(20),
    xxdz varchar(40),
    fsyy varchar(40),
    jlr varchar(10),
    cljg varchar(50),
    qrry varchar(10),
    bz varchar(100)
)
;

-- Staff. gh (staff number) is unique. Training records and position changes
-- name an employee by it. Every column but id is written as text.
-- xb holds "男" or "女", 2 bytes are chosen.
CREATE TABLE rs_yg (
    id smallint PRIMARY KEY,
    gh varchar(10),
    xm varchar(10),
    xb varchar(2),
    csrq varchar(10),
    zzmm varchar(10),
    sfz varchar(18),
    hyzk varchar(4),
    whcd varchar(10),
    byxx varchar(30),
    byrq varchar(10),
    jtzz varchar(50),
    jtdh varchar(15),
    hkszd varchar(50),
    yzbm varchar(6),
    bm varchar(20),
    zw varchar(20),
    zc varchar(20),
    rzrq varchar(10),
    zzrq varchar(10),
    years varchar(10),
    htlx varchar(10),
    ygzdw varchar(50),
    bz varchar(200),
    UNIQUE (gh)
)
;

-- Training records. GH is the staff number (rs_yg.gh). Every column but ID
-- is written and read as text. PXFY is the typed cost, "0" when none.
CREATE TABLE rs_px (
    ID smallint PRIMARY KEY,
    GH varchar(10),
    PXSJQJ varchar(100),
    PXNR varchar(100),
    PXDX varchar(20),
    PXFS varchar(10),
    PXFY varchar(8),
    BZ varchar(200)
)
;

-- Position changes. GH is the staff number (rs_yg.gh). Every column but ID
-- is written and read as text.
CREATE TABLE rs_gb (
    ID smallint PRIMARY KEY,
    GH varchar(10),
    BDRQ varchar(10),
    YBM varchar(20),
    YZW varchar(20),
    XBM varchar(20),
    XZW varchar(20),
    BZ varchar(200)
)
;
