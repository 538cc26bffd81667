#!/usr/bin/env python3
"""Writes the demo restaurant (examples/demo): the catalogue text files in txt/, radaru.ini, and
what the devices fetch: pictures (CaipPic/), a skin (Skins/), a sound (media/), pad menus, query
pages, daily new dishes, chef's recommendations and discount templates.

The files are GBK with CR LF line ends and no byte-order mark, laid out in fixed byte columns as
the front-desk system exports them. Running the script again writes the same bytes.

    python3 scripts/make_demo.py [--out DIR]
"""
import argparse
import hashlib
import pathlib
import sys

import demo_pictures

ENCODING = "gbk"
CRLF = b"\r\n"


def encode(text):
    """GBK bytes of a text (extension characters such as 燒 are read whole by the programs too)."""
    return text.encode(ENCODING)


def fit(text, width):
    """Exactly `width` bytes: the text padded with spaces, or cut to the width without splitting a
    double-byte character (when the cut would take half a character, a space takes its place)."""
    out = b""
    for ch in text:
        b = encode(ch)
        if len(out) + len(b) > width:
            break
        out += b
    return out + b" " * (width - len(out))


def record(columns, width=None):
    """One line from (first byte counted from 1, width, text) columns; bytes between columns are
    spaces. Every column is checked to read back as written (a long text as its cut form)."""
    end = max(first - 1 + w for first, w, _ in columns) if width is None else width
    line = bytearray(b" " * end)
    for first, w, text in columns:
        line[first - 1:first - 1 + w] = fit(text, w)
    for first, w, text in columns:
        assert bytes(line[first - 1:first - 1 + w]).rstrip(b" ") == fit(text, w).rstrip(b" ")
    return bytes(line)


def free_tail(line, text):
    """A column that runs to the end of the line, not padded."""
    return line + encode(text)


def number(value):
    """Plain decimal text with '.' as separator and no needless zeros: 38, 12.5, 0."""
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def lines_file(lines):
    return b"".join(line + CRLF for line in lines)


# ---------------------------------------------------------------------------------------------
# The restaurant: 悦和轩中餐厅, a Chinese restaurant with a hall and private rooms.

BIG_CATEGORIES = [  # code, name
    ("01", "中餐菜品"),
    ("02", "酒水饮料"),
    ("03", "特色套餐"),
]

CATEGORIES = [  # code, name, big category
    ("01", "凉菜", "01"),
    ("02", "热菜", "01"),
    ("03", "海鲜", "01"),
    ("04", "汤羹", "01"),
    ("05", "主食", "01"),
    ("06", "点心甜品", "01"),
    ("07", "酒水", "02"),
    ("08", "饮料", "02"),
    ("09", "套餐", "03"),
]

TASTE_GROUPS = [  # code, name
    ("01", "辣度"),
    ("02", "做法"),
    ("03", "忌口"),
    ("04", "温度"),
    ("05", "上菜"),
]

TASTES = [  # id, short name, quick code, group, kind, long name
    ("001", "不辣", "BL", "01", 0, ""),
    ("002", "微辣", "WL", "01", 0, ""),
    ("003", "中辣", "ZL", "01", 0, ""),
    ("004", "特辣", "TL", "01", 0, "特辣（加小米辣与二荆条）"),
    ("005", "清蒸", "QZ", "02", 1, "清蒸（原汁原味，配蒸鱼豉油）"),
    ("006", "红烧", "HS", "02", 1, ""),
    ("007", "椒盐", "JY", "02", 1, ""),
    ("008", "豉汁蒸", "CZZ", "02", 1, ""),
    ("009", "干烧", "GS", "02", 1, "干烧（川式，微辣带甜）"),
    ("010", "少盐", "SYAN", "03", 0, ""),
    ("011", "少油", "SYOU", "03", 0, ""),
    ("012", "不要葱", "BYC", "03", 0, ""),
    ("013", "不要香菜", "BYXC", "03", 0, ""),
    ("014", "不要蒜", "BYS", "03", 0, ""),
    ("015", "多醋", "DC", "03", 0, ""),
    ("016", "加冰", "JB", "04", 0, ""),
    ("017", "常温", "CW", "04", 0, ""),
    ("018", "加热", "JR", "04", 0, ""),
    ("019", "打包", "DB", "05", 0, "打包带走（另收餐盒费）"),
    ("020", "先上", "XS", "05", 0, ""),
    ("021", "后上", "HSH", "05", 0, ""),
]

SPICY = ["001", "002", "003", "004"]
FISH_METHODS = ["005", "006", "007", "008", "009"]
NO_HERBS = ["012", "013", "014"]
ICE = ["016", "017"]

# Flag digit: 1 variable quantity (weighed), 2 variable price, 4 several tastes, 8 free-name dish.
# Each entry: code, category, name, price, unit, flag, tastes, quick code, surcharges, long id.
DISHES = [
    # 凉菜
    ("01001", "01", "拍黄瓜", 18, "例", 4, NO_HERBS + ["015"], "PHG", "", ""),
    ("01002", "01", "夫妻肺片", 32, "例", 4, SPICY, "FQFP", "", ""),
    ("01003", "01", "口水鸡", 38, "例", 4, SPICY, "KSJ", "", ""),
    ("01004", "01", "凉拌木耳", 22, "例", 0, [], "LBME", "", ""),
    ("01005", "01", "皮蛋豆腐", 18, "例", 0, [], "PDDF", "", ""),
    ("01006", "01", "蒜泥白肉", 32, "例", 0, [], "SNBR", "", ""),
    ("01007", "01", "老醋花生", 16, "例", 0, [], "LCHS", "", ""),
    ("01008", "01", "卤水拼盘", 58, "份", 0, [], "LSPP", "", ""),
    # 热菜
    ("02001", "02", "宫保鸡丁", 38, "份", 4, SPICY + ["011", "012"], "GBJD", "", ""),
    ("02002", "02", "鱼香肉丝", 32, "份", 4, SPICY[:3] + ["011"], "YXRS", "", ""),
    ("02003", "02", "麻婆豆腐", 26, "份", 4, SPICY, "MPDF", "", ""),
    ("02004", "02", "回锅肉", 38, "份", 0, [], "HGR", "", ""),
    ("02005", "02", "水煮牛肉", 58, "份", 4, SPICY, "SZNR", "", ""),
    ("02006", "02", "糖醋里脊", 42, "份", 0, [], "TCLJ", "", ""),
    ("02007", "02", "干煸四季豆", 28, "份", 4, SPICY[:3], "GBSJD", "", ""),
    ("02008", "02", "京酱肉丝", 36, "份", 0, [], "JJRS", "", ""),
    ("02009", "02", "北京烤鸭", 168, "份", 0, [], "BJKY", "", ""),
    ("02010", "02", "东坡肉", 48, "份", 0, [], "DPR", "", ""),
    ("02011", "02", "红烧狮子头", 18, "例", 0, [], "HSSZT", "", ""),
    ("02012", "02", "地三鲜", 26, "份", 0, [], "DSX", "", ""),
    ("02013", "02", "酸菜鱼", 68, "份", 4, SPICY + NO_HERBS[:2], "SCY", "", ""),
    ("02014", "02", "毛血旺", 58, "份", 4, SPICY[1:], "MXW", "", ""),
    ("02015", "02", "小炒黄牛肉", 52, "份", 4, SPICY, "XCHNR", "", ""),
    ("02016", "02", "时令蔬菜", 22, "份", 2, [], "SLSC", "", ""),
    ("02017", "02", "蚝油生菜", 20, "份", 4, ["010", "011", "014"], "HYSC", "", ""),
    # Longer than the 20-byte name column: exported cut to "8头鲍鱼扣鹅掌配时令" and a space.
    ("02018", "02", "8头鲍鱼扣鹅掌配时令蔬菜", 288, "份", 0, [], "BYKEZ", "", ""),
    # 海鲜: weighed by the 斤, the cooking method chosen from the tastes (one for 鲈鱼, several
    # for the others), some methods with a surcharge.
    ("03001", "03", "鲈鱼", 68, "斤", 1, FISH_METHODS, "LY", "0,5,5,5,8", ""),
    ("03002", "03", "多宝鱼", 98, "斤", 5, ["005", "006", "008"], "DBY", "0,0,5", ""),
    ("03003", "03", "基围虾", 88, "斤", 5, ["005", "007", "009"], "JWX", "0,10,10", ""),
    ("03004", "03", "石斑鱼", 0, "斤", 7, ["005", "008"], "SBY", "", ""),
    ("03005", "03", "阳澄湖大闸蟹", 128, "只", 2, [], "DZX", "", ""),
    ("03006", "03", "蒜蓉粉丝蒸扇贝", 12, "例", 0, [], "SRSB", "", ""),
    ("03007", "03", "辣炒花蛤", 38, "份", 4, SPICY, "LCHG", "", ""),
    ("03008", "03", "白灼鱿鱼", 48, "份", 0, [], "BZYY", "", ""),
    # 汤羹
    ("04001", "04", "西红柿蛋汤", 18, "份", 0, [], "XHSDT", "", ""),
    ("04002", "04", "酸辣汤", 22, "份", 4, SPICY[:3] + ["015"], "SLT", "", ""),
    ("04003", "04", "玉米排骨汤", 38, "份", 0, [], "YMPGT", "", ""),
    ("04004", "04", "老鸭汤", 58, "份", 0, [], "LYT", "", ""),
    ("04005", "04", "每日例汤", 8, "碗", 0, [], "MRLT", "", ""),
    ("04006", "04", "西湖牛肉羹", 32, "份", 0, [], "XHNRG", "", ""),
    # 主食
    ("05001", "05", "米饭", 2, "碗", 0, [], "MF", "", ""),
    ("05002", "05", "扬州炒饭", 22, "份", 0, [], "YZCF", "", ""),
    ("05003", "05", "牛肉面", 26, "碗", 4, SPICY[:3] + ["012", "013"], "NRM", "", ""),
    ("05004", "05", "葱油拌面", 16, "碗", 0, [], "CYBM", "", ""),
    ("05005", "05", "老北京炸酱面", 22, "碗", 0, [], "ZJM", "", ""),
    ("05006", "05", "手工水饺", 28, "份", 0, [], "SGSJ", "", ""),
    ("05007", "05", "蛋炒饭", 18, "份", 0, [], "DCF", "", ""),
    ("05008", "05", "银丝卷", 3, "个", 1, [], "YSJ", "", ""),
    # 点心甜品
    ("06001", "06", "小笼包", 28, "笼", 0, [], "XLB", "", ""),
    ("06002", "06", "虾饺皇", 32, "笼", 0, [], "XJH", "", ""),
    ("06003", "06", "叉烧包", 18, "笼", 0, [], "CSB", "", ""),
    ("06004", "06", "流沙包", 18, "笼", 0, [], "LSB", "", ""),
    ("06005", "06", "葱油饼", 16, "份", 0, [], "CYB", "", ""),
    ("06006", "06", "杨枝甘露", 22, "份", 4, ICE, "YZGL", "", ""),
    ("06007", "06", "红豆沙", 12, "碗", 4, ["016", "018"], "HDS", "", ""),
    # 酒水: bottled drinks carry their 12-digit article numbers as long identifiers.
    ("07001", "07", "青岛啤酒", 10, "瓶", 4, ICE, "QDPJ", "", "699000070011"),
    ("07002", "07", "雪花啤酒", 8, "瓶", 4, ICE, "XHPJ", "", "699000070028"),
    ("07003", "07", "燕京鲜啤", 25, "扎", 0, [], "YJXP", "", ""),
    ("07004", "07", "52度五粮液（500ml）", 1280, "瓶", 2, [], "WLY", "", "699000070042"),
    ("07005", "07", "飞天茅台", 0, "瓶", 2, [], "MT", "", "699000070059"),
    ("07006", "07", "长城干红", 168, "瓶", 0, [], "CCGH", "", "699000070066"),
    ("07007", "07", "绍兴花雕（五年）", 68, "瓶", 0, ["018"], "SXHD", "", "699000070073"),
    ("07008", "07", "散装白酒", 40, "斤", 1, [], "SZBJ", "", ""),
    # 饮料
    ("08001", "08", "可口可乐", 6, "瓶", 4, ICE, "KKKL", "", "699000080010"),
    ("08002", "08", "雪碧", 6, "瓶", 4, ICE, "XB", "", "699000080027"),
    ("08003", "08", "王老吉", 6, "瓶", 4, ICE, "WLJ", "", "699000080034"),
    ("08004", "08", "鲜榨橙汁", 28, "扎", 4, ICE, "XZCZ", "", ""),
    ("08005", "08", "酸梅汤", 18, "扎", 4, ICE, "SMT", "", ""),
    ("08006", "08", "矿泉水", 4, "瓶", 0, [], "KQS", "", "699000080065"),
    ("08007", "08", "菊花茶", 38, "壶", 0, [], "JHC", "", ""),
    ("08008", "08", "柠檬水", 12, "杯", 4, ["016", "017", "018"], "NMS", "", ""),
    # 套餐: the set headers name these dishes, which carry the sets' prices.
    ("09001", "09", "商务套餐", 58, "份", 0, [], "SWTC", "", ""),
    ("09002", "09", "家庭欢聚套餐", 298, "份", 0, [], "JTTC", "", ""),
]

DISH_EXTENSIONS = {  # dish identifier: (English name, description)
    "02001": ("Kung Pao Chicken", "花生米、干辣椒与鸡丁同炒，糊辣荔枝味。"),
    "02009": ("Peking Roast Duck", "果木挂炉烤制，配荷叶饼、葱丝、黄瓜条与甜面酱。"),
    "02013": ("Pickled Cabbage Fish", "鲜活草鱼片，老坛酸菜慢煮。"),
    "02018": ("Braised Abalone with Goose Web", "8头鲍鱼扣鹅掌配时令蔬菜，需提前预订。"),
    "03001": ("Sea Bass, by weight", "按斤称重，做法可选：清蒸、红烧、椒盐、豉汁蒸、干烧。"),
    "699000070011": ("Tsingtao Beer", "600ml 瓶装。"),
}

AREAS = [("01", "大厅"), ("02", "包房区")]

TABLE_TYPES = [  # code, name
    ("0001", "四人台"),
    ("0002", "六人台"),
    ("0003", "八人圆桌"),
    ("0004", "十人包房"),
    ("0005", "十二人包房"),
]


def tables():
    rows = []
    for n in range(1, 17):  # hall: A01..A16
        kind = "0001" if n <= 8 else "0002" if n <= 14 else "0003"
        rows.append((f"01{n:02d}", f"A{n:02d}", "01", kind))
    for n in range(1, 9):  # private rooms: 包房1..包房8
        rows.append((f"02{n:02d}", f"包房{n}", "02", "0004" if n <= 5 else "0005"))
    return rows


SETS = [("01", "商务套餐", "S"), ("02", "家庭欢聚套餐", "S")]  # id, name (its dish), flag

SET_CONTENTS = [  # set, dish code, quantity, price, unit, group, count to choose
    # 商务套餐: one main dish out of four, rice, soup of the day, one drink out of three.
    ("01", "02001", 1, 0, "", "01", 1),
    ("01", "02002", 1, 0, "", "01", 1),
    ("01", "02003", 1, 0, "", "01", 1),
    ("01", "02004", 1, 0, "", "01", 1),
    ("01", "05001", 1, 0, "碗", "02", 1),
    ("01", "04005", 1, 0, "碗", "03", 1),
    ("01", "08001", 1, 0, "瓶", "04", 1),
    ("01", "08002", 1, 0, "瓶", "04", 1),
    ("01", "08005", 1, 0, "扎", "04", 1),
    # 家庭欢聚套餐: roast duck, two dishes out of five, a soup, four bowls of rice.
    ("02", "02009", 1, 0, "份", "01", 1),
    ("02", "02001", 1, 0, "份", "02", 2),
    ("02", "02002", 1, 0, "份", "02", 2),
    ("02", "02003", 1, 0, "份", "02", 2),
    ("02", "02007", 1, 0, "份", "02", 2),
    ("02", "02006", 1, 0, "份", "02", 2),
    ("02", "04002", 1, 0, "份", "03", 1),
    ("02", "05001", 4, 0, "碗", "04", 1),
]

EXTRA_UNITS = [  # dish code, unit, price, long identifier
    ("02009", "半只", 88, ""),
    ("04004", "小份", 32, ""),
    ("05006", "半份", 15, ""),
    ("07001", "箱", 108, "699000070011"),
    ("07007", "斤", 38, "699000070073"),
]

RETURN_REASONS = [  # code, text, kind
    ("01", "客人不要了", "01"),
    ("02", "上菜太慢", "01"),
    ("03", "口味不合适", "01"),
    ("04", "点错菜", "02"),
    ("05", "菜品已沽清", "02"),
    ("06", "厨房出品有误", "02"),
]

USERS = [  # id, name, description, e-mail, password (demo credentials, see examples/demo/README.md)
    ("001", "张伟", "服务员", "zhangwei@example.com", "1111"),
    ("002", "王芳", "服务员", "wangfang@example.com", "2222"),
    ("003", "李娜", "服务员", "lina@example.com", "3333"),
    ("004", "刘洋", "传菜员", "liuyang@example.com", "4444"),
    ("005", "陈静", "领班", "chenjing@example.com", "5555"),
    ("101", "赵敏", "楼面经理", "zhaomin@example.com", "8888"),
]

# The front desk's member cards (frontdesk-sim plays them): number, balance, type, holder,
# password (demo credentials, see examples/demo/README.md; the file keeps only a digest of each password).
MEMBER_CARDS = [
    ("8001", 1000, "金卡", "孙建国", "2468"),
    ("8002", 30, "普通卡", "周丽", "1357"),
    ("8003", 500, "银卡", "吴海涛", "8080"),
]

# The table's QR-code pages the front desk gives a table tablet ("{table}" is the table's id).
QR_PAGES = [
    ("http://yuehexuan.example/menu?table={table}", "扫码点餐"),
    ("http://yuehexuan.example/follow", "关注悦和轩"),
]

CUSTOMERS = [  # id, name, company, e-mail, telephone, address
    ("K0001", "孙建国", "华夏科技有限公司", "sunjg@example.com", "13800138001",
     "北京市朝阳区建国路88号华夏大厦12层"),
    ("K0002", "周丽", "", "zhouli@example.com", "13800138002", "北京市海淀区中关村大街27号"),
    ("K0003", "吴海涛", "海涛贸易公司", "", "13800138003", "北京市东城区东直门内大街5号"),
    ("K0004", "郑晓梅", "晓梅文化传媒有限公司", "zhengxm@example.com", "13800138004",
     "北京市西城区金融大街15号"),
    ("K0005", "冯先生", "", "", "13800138005", ""),
]

SOLD_OUT = [  # dish code, remaining quantity
    ("02009", 3),
    ("03004", 0),
    ("06006", 5),
]

# What the devices fetch besides the catalogue (the gateway's device commands).

PICTURES = {  # dish identifier: the dish's colour on its plate
    "01001": (96, 160, 72),     # 拍黄瓜
    "02001": (190, 70, 40),     # 宫保鸡丁
    "02009": (160, 90, 40),     # 北京烤鸭
    "02013": (230, 200, 120),   # 酸菜鱼
    "03001": (210, 210, 200),   # 鲈鱼
    "06001": (245, 235, 215),   # 小笼包
    "699000070011": (60, 130, 60),  # 青岛啤酒
}

PHOTOS = {  # dish identifier: its colour; the demo imports them with waiterhub-admin (photos/)
    "01002": (150, 40, 30),     # 夫妻肺片
    "02002": (170, 80, 50),     # 鱼香肉丝
    "02003": (200, 120, 60),    # 麻婆豆腐
    "02005": (180, 50, 30),     # 水煮牛肉
}

PAD_MENUS = [  # id, name, dish identifiers, categories (id, name, parent)
    ("00001", "午市菜谱", ["01001", "01003", "02001", "02002", "02003", "02013", "04005", "05001",
                           "05002", "699000080010", "09001"],
     # The category ids are the dishes' own ("09" + code) under a group of the menu's own.
     [("9901", "午市", "9901"), ("0901", "凉菜", "9901"), ("0902", "热菜", "9901"),
      ("0904", "汤羹", "9901"), ("0905", "主食", "9901"), ("0908", "饮料", "9901"),
      ("0909", "套餐", "9901")]),
    ("00002", "酒水单", ["699000070011", "699000070028", "07003", "699000070042", "699000070059",
                         "699000080010", "08004", "08007"],
     [("0907", "酒水", "0907"), ("0908", "饮料", "0908")]),
]

QUERY_PAGES = [  # title, first parameter, second parameter, page (a template or a query name)
    ("营业概况", "", "", "overview.htm"),
    ("在用桌台", "", "", "tables"),
    ("消费明细", "", "", "takings"),
    ("今日预订", "", "", "reservations"),
]

# The page of the overview query: the front desk answers one value per line, /STRING<n>/ takes
# line n + 1.
OVERVIEW_PAGE = """<html><head><meta charset="gbk"><title>营业概况</title></head>
<body><h3>悦和轩 营业概况 /STRING1/</h3>
<table border="1">
<tr><td>桌台总数</td><td>/STRING2/</td></tr>
<tr><td>开台</td><td>/STRING3/</td></tr>
<tr><td>空闲</td><td>/STRING4/</td></tr>
<tr><td>预定</td><td>/STRING5/</td></tr>
<tr><td>在座客人</td><td>/String6/</td></tr>
<tr><td>当天预订</td><td>/string7/</td></tr>
<tr><td>已到店</td><td>/STRING8/</td></tr>
<tr><td>在座消费</td><td>/STRING9/ 元</td></tr>
</table></body></html>
"""

DAILY_NEW = ["02015", "03007", "06006"]  # dish codes
CHEFS_CHOICE = ["02009", "02013", "03002", "04004"]

DISCOUNT_TEMPLATES = [("0001", "会员九折"), ("0002", "贵宾八五折"), ("0003", "午市八八折"),
                      ("0004", "员工餐五折")]

SKINS = [("default.png", (250, 246, 236), (214, 196, 160)), ("night.png", (40, 40, 60),
                                                             (10, 10, 20))]

SETTINGS = [  # radaru.ini, section REVUDAD; TITLE is left out so the default caption applies
    ("DEBUG", "NO"),
    ("AUTOREADR1", "NO"),
    ("USERID", "0"),
    ("PORT", "7990"),
    ("DISCOVERYPORT", "17992"),
    ("ScaleMid", "1"),
    ("ScaleLarge", "1"),
    ("LongSocket", "NO"),
    ("DelSend", "NO"),
    ("SendClose", "NO"),
    ("OldVersion", "NO"),
    ("IdleToBack", "60"),
    ("BillTimeOut", "15"),
    ("SelfOrderDish", "0"),
    ("PAYURL", "http://127.0.0.1:8088"),
    # The restaurant's accounts at the payment relay (platform-sim --pay-port plays it; demo.sh
    # hands it the same accounts).
    ("AliShopID", "YHX-ALI-0001"),
    ("AliShopKey", "demo-ali-key"),
    ("WXShopID", "YHX-WX-0001"),
    ("WXAPPID", "wxdemo0001"),
    ("WXShopKey", "demo-wx-key"),
    ("IWAPIURL", "http://127.0.0.1:8090/Api/"),
    ("DCKT", "0"),
    ("LocalPrint", "0"),
    ("WXDEBUG", "0"),
]

# ---------------------------------------------------------------------------------------------
# Layouts.


def dish_line(code, category, name, price, unit, flag, tastes, quick, surcharges, long_id):
    assert len(tastes) <= 15 and all(len(t) == 3 for t in tastes)
    assert surcharges == "" or surcharges.count(",") == len(tastes) - 1
    half = fit(unit, 4).decode(ENCODING)  # unit written in both 4-byte halves
    return record([
        (1, 5, code), (6, 2, category), (8, 20, name), (28, 9, number(price)),
        (37, 8, half + half), (45, 1, str(flag)), (46, 45, "".join(tastes)), (91, 10, quick),
        (101, 60, surcharges), (161, 12, long_id),
    ])


def taste_line(taste_id, name, quick, group, kind, long_name):
    return record([
        (1, 3, taste_id), (4, 16, name), (20, 4, quick), (24, 2, group), (28, 2, str(kind)),
        (32, 100, long_name),
    ])


def customer_line(cid, name, company, mail, phone, address):
    head = record([(1, 5, cid), (6, 20, name), (26, 40, company), (66, 30, mail), (96, 20, phone)])
    return free_tail(head, address)


def card_line(card, balance, kind, holder, password):
    """A member card: number 1-15, balance 16-24, type 25-34, holder 35-54, then the SHA-256 of
    "number:password" in hex (55-118) instead of the password."""
    digest = hashlib.sha256(f"{card}:{password}".encode(ENCODING)).hexdigest()
    return record([(1, 15, card), (16, 9, number(balance)), (25, 10, kind), (35, 20, holder),
                   (55, 64, digest)])


def dish_list_line(code, name, price, unit):
    """A line of the daily new dishes or the chef's recommendations: code 1-5, name 8-27, price
    28-36, unit 37-40."""
    return record([(1, 5, code), (8, 20, name), (28, 9, number(price)), (37, 4, unit)])


def device_files():
    dishes = {d[0]: d for d in DISHES}
    ident = {d[0]: d[9] or d[0] for d in DISHES}
    idents = set(ident.values())
    assert set(PICTURES) <= idents, "a picture for an unknown dish"
    assert all(set(m[2]) <= idents for m in PAD_MENUS), "a pad menu holds an unknown dish"
    assert set(DAILY_NEW + CHEFS_CHOICE) <= set(dishes)

    files = {}
    memo = {i: m for i, (_, m) in DISH_EXTENSIONS.items()}
    for dish_id, colour in PICTURES.items():
        # JPEG data under .bmp, a BMP thumbnail, the description as the pad tool keeps them.
        files[f"CaipPic/{dish_id}.bmp"] = demo_pictures.dish_picture(colour)
        files[f"CaipPic/{dish_id}t.bmp"] = demo_pictures.dish_thumbnail(colour)
        if dish_id in memo:
            files[f"CaipPic/{dish_id}m.txt"] = encode(memo[dish_id]) + CRLF
    assert set(PHOTOS) <= idents and not set(PHOTOS) & set(PICTURES)
    for dish_id, colour in PHOTOS.items():
        files[f"photos/{dish_id}.png"] = demo_pictures.dish_photo(colour)
    for name, top, bottom in SKINS:
        files[f"Skins/{name}"] = demo_pictures.skin(top, bottom)
    files["media/welcome.wav"] = demo_pictures.chime()

    files["txt/菜谱表.TXT"] = lines_file(record([(1, 5, i), (6, 10, n)]) for i, n, _, _ in PAD_MENUS)
    for menu_id, _, content, categories in PAD_MENUS:
        files[f"txt/菜谱{menu_id}.TXT"] = lines_file(encode(c) for c in content)
        files[f"txt/类别菜谱{menu_id}.TXT"] = lines_file(
            record([(1, 4, c), (5, 10, n), (15, 4, p)]) for c, n, p in categories)
    files["txt/查询.TXT"] = lines_file(
        free_tail(record([(1, 12, t), (13, 10, a), (23, 10, b)], width=32), page)
        for t, a, b, page in QUERY_PAGES)
    files["overview.htm"] = encode(OVERVIEW_PAGE.replace("\n", "\r\n"))
    files["txt/每日新菜.TXT"] = lines_file(
        dish_list_line(c, dishes[c][2], dishes[c][3], dishes[c][4]) for c in DAILY_NEW)
    files["txt/厨师推荐.TXT"] = lines_file(
        dish_list_line(c, dishes[c][2], dishes[c][3], dishes[c][4]) for c in CHEFS_CHOICE)
    files["txt/折扣模板.TXT"] = lines_file(
        record([(1, 4, c), (5, 20, n)]) for c, n in DISCOUNT_TEMPLATES)
    return files


def ini_file(sections):
    out = []
    for comment, section, keys in sections:
        if comment:
            out.append(encode("; " + comment))
        out.append(encode(f"[{section}]"))
        out += [encode(f"{k}={v}") for k, v in keys]
    return lines_file(out)


# The device registry (wxlist<USERID>.dat): devclient's default UID is waiter device 0001, a
# second PDA is 0002 and the tablet at table 0101 is named "#0101" for the discovery query.
DEVICES = [  # id, uid, name
    (1, "DEVCLIENT01", "0001"),
    (2, "DEVCLIENT02", "0002"),
    (101, "TABLET0101", "#0101"),
]


def registry_file():
    """UTF-16LE without byte-order mark, as the gateway keeps it; counters of a past day."""
    rows = "".join(
        f'<row id="{i}" uid="{u}" prouid="" name="{n}" DishCount="1" Date="20260101"></row>'
        for i, u, n in DEVICES)
    text = f'<?xml version="1.0" encoding="GBK"?>\r\n<orvanta><data>{rows}</data></orvanta>\r\n'
    return text.encode("utf-16-le")


def build():
    dish_codes = {d[0] for d in DISHES}
    dish_names = {d[2] for d in DISHES}
    taste_ids = {t[0] for t in TASTES}
    assert all(set(d[6]) <= taste_ids for d in DISHES), "a dish offers an unknown taste"
    assert all(s[1] in dish_names for s in SETS), "a set header must name its set dish"
    assert all(c[1] in dish_codes for c in SET_CONTENTS), "a set holds an unknown dish"
    assert all(c[0] in dish_codes for c in EXTRA_UNITS + SOLD_OUT), "an unknown dish code"
    assert len({d[0] for d in DISHES}) == len(DISHES)

    names = {d[0]: d[2] for d in DISHES}
    files = {}
    files["txt/菜品类别大类表.TXT"] = lines_file(
        record([(1, 2, c), (3, 10, n)]) for c, n in BIG_CATEGORIES)
    files["txt/菜品类别表.TXT"] = lines_file(
        record([(1, 2, c), (3, 10, n), (13, 2, g)]) for c, n, g in CATEGORIES)
    files["txt/菜品表.TXT"] = lines_file(dish_line(*d) for d in DISHES)
    files["txt/菜品表扩展.txt"] = ini_file(
        [("", ident, [("Eng", eng), ("memo", memo)]) for ident, (eng, memo) in DISH_EXTENSIONS.items()])
    files["txt/客户要求类别表.TXT"] = lines_file(
        record([(1, 2, c), (3, 16, n)]) for c, n in TASTE_GROUPS)
    files["txt/客户要求表.TXT"] = lines_file(taste_line(*t) for t in TASTES)
    files["txt/楼层表.TXT"] = lines_file(record([(1, 2, c), (3, 10, n)]) for c, n in AREAS)
    files["txt/桌台类型表.TXT"] = lines_file(
        record([(1, 4, c), (5, 20, n)]) for c, n in TABLE_TYPES)
    files["txt/包房名称表.TXT"] = lines_file(
        record([(1, 4, i), (5, 20, n), (25, 2, a), (29, 4, k)]) for i, n, a, k in tables())
    files["txt/菜品套餐表.TXT"] = lines_file(
        record([(1, 2, i), (3, 20, n), (23, 2, f)]) for i, n, f in SETS)
    files["txt/菜品套餐内容表.TXT"] = lines_file(
        record([(1, 2, s), (3, 5, code), (8, 9, number(q)), (17, 9, number(p)), (26, 4, u),
                (31, 2, g), (33, 4, number(n))])
        for s, code, q, p, u, g, n in SET_CONTENTS)
    files["txt/多单位.TXT"] = lines_file(
        record([(1, 5, c), (6, 8, u), (14, 9, number(p)), (23, 12, long_id)])
        for c, u, p, long_id in EXTRA_UNITS)
    files["txt/退菜理由表.TXT"] = lines_file(
        record([(1, 2, c), (3, 20, t), (23, 2, k)]) for c, t, k in RETURN_REASONS)
    files["txt/沽清表.TXT"] = lines_file(
        record([(1, 5, c), (6, 20, names[c]), (26, 6, number(q))]) for c, q in SOLD_OUT)
    files["txt/用户表.TXT"] = lines_file(
        record([(1, 5, i), (6, 20, n), (26, 20, d), (46, 30, m), (76, 20, p)])
        for i, n, d, m, p in USERS)
    files["txt/客户表.TXT"] = lines_file(customer_line(*c) for c in CUSTOMERS)
    files["txt/会员卡.TXT"] = lines_file(card_line(*c) for c in MEMBER_CARDS)
    files["txt/桌台二维码.TXT"] = lines_file(encode(f"{url},{name}") for url, name in QR_PAGES)
    files.update(device_files())
    files["wxlist0.dat"] = registry_file()
    files["radaru.ini"] = ini_file(
        [("悦和轩中餐厅演示设置：无线点菜服务（waiterhub）与网上门店接口（shoplink）", "REVUDAD",
          SETTINGS)])
    # radiohub: one base station on Com1 with handsets 201-205; handset-sim --home writes the
    # pseudo-terminal it plays into ports.ini.
    files["txt/基站.Txt"] = lines_file([encode("1 Com1")])
    files["txt/点菜机.Txt"] = lines_file(encode(f"{n} 1") for n in range(201, 206))
    files["txt/酒店名称.Txt"] = lines_file([encode("悦和轩中餐厅")])
    files["ports.ini"] = ini_file(
        [("radiohub的基站串口：handset-sim --home 会写入它打开的伪终端", "ports", [("Com1", "/dev/ttyS0")])])
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--out", type=pathlib.Path, default=root / "examples" / "demo",
                        help="folder to write radaru.ini and txt/ into (default: examples/demo)")
    args = parser.parse_args()
    for name, data in build().items():
        path = args.out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"{path}: {data.count(CRLF)} lines, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
