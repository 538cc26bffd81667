#!/usr/bin/env python3
"""The demo's story: what devclient and the online platform report, told as a restaurant manager
follows it, one or two lines a step with the facts (table, dishes, amounts, who paid how).

  demo_story.py device --home DIR   devclient's transcript on standard input ("--> request",
                                    "<-- answer"); DIR's catalogue names the dishes and tastes
  demo_story.py fetch               devclient --fetch's summary on standard input
  demo_story.py online KIND         the platform's records (GET /admin/records) on standard
                                    input: KIND is confirms, bills or cash; or an order (KIND
                                    order) or a payment request (KIND payment) as offered

Whatever it does not recognise it passes on as it is, so nothing goes unseen.
"""
import json
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def fixed_file(home, name):
    """The GBK lines of a catalogue file, as bytes (its columns are byte columns)."""
    path = Path(home) / "txt" / name
    try:
        return [line.rstrip(b"\r") for line in path.read_bytes().split(b"\n") if line.strip()]
    except OSError:
        return []


def column(line, start, width):
    return line[start:start + width].decode("gbk", "replace").strip()


class Catalogue:
    def __init__(self, home):
        self.dishes = {}
        for line in fixed_file(home, "菜品表.TXT"):
            name = column(line, 7, 20)
            self.dishes[column(line, 0, 5)] = name
            long_id = column(line, 160, 12)
            if long_id:
                self.dishes[long_id] = name
        self.tastes = {column(line, 0, 3): column(line, 3, 16) for line in fixed_file(home, "客户要求表.TXT")}

    def dish(self, code):
        return self.dishes.get(code, code)

    def dish_word(self, word):
        """An order word of devclient (CODE[xQTY][:t=..][:u=..]...) in the restaurant's words."""
        parts = word.split(":")
        code, _, qty = parts[0].partition("x")
        text = self.dish(code) + (" ×" + qty if qty else "")
        for part in parts[1:]:
            key, _, value = part.partition("=")
            if key == "t":
                text += " (" + "、".join(self.tastes.get(t, t) for t in value.split(",")) + ")"
            elif key == "u":
                text += " " + value
            elif key == "p":
                text += " at " + value
        return text

    def order(self, words):
        dishes = []
        for word in words:
            if "/" in word:  # a set meal and its choices
                head, *choices = word.split("/")
                dishes.append(self.dish_word(head) + " (" + ", ".join(self.dish_word(c) for c in choices) + ")")
            else:
                dishes.append(self.dish_word(word))
        return ", ".join(dishes)


def parse_answer(text):
    """The answer's data element, or None when it is no XML."""
    text = re.sub(r"^<\?xml[^>]*\?>", "", text.strip())
    try:
        return ET.fromstring(text).find("data")
    except ET.ParseError:
        return None


def squeeze(text):
    """A front-desk message on one line: its line breaks and <br> become blanks."""
    return " ".join(re.sub(r"<br>", " ", text or "").split())


def message(data):
    """What the gateway says in an answer: its message, its error text or its page."""
    if data is None:
        return ""
    for tag in ("msg", "describe", "html"):
        found = data.find(tag)
        if found is not None and (found.text or "").strip():
            return squeeze(found.text)
    return ""


def failed(data):
    return data is not None and data.findtext("error") == "errorflag" and data.findtext("successful") != "0"


def field(words, name):
    for word in words:
        if word.startswith(name + "="):
            return word[len(name) + 1:]
    return ""


def tell_device(request, answer, catalogue):
    words = request.split("   (")[0].split()  # without devclient's note "(adddish, order numbers …)"
    if not words:
        return None
    cmd = words[0]
    data = parse_answer(answer)
    said = message(data)
    if answer.startswith("("):  # "(no answer)", "(connection closed)"
        return f"{request}: {answer}"
    if failed(data):
        return f"{request}: refused: {said}"
    if cmd == "check":
        time = data.find("time") if data is not None else None
        if time is not None:
            return "the PDA asks the gateway for the time: {}-{}-{} {}:{}".format(
                time.get("year"), time.get("mon"), time.get("day"), time.get("hour"), time.get("min"))
    if cmd == "login":
        return f"waiter {words[1]} signs in (next order number {data.findtext('dishcount', '?')})"
    if cmd == "deskstate":
        return f"tables of area {words[1]}: {said}"
    if cmd == "opendesk":
        return "table {} opened for {} guests (men {}, women {}) by waiter {}".format(
            data.findtext("deskid", "?"), data.findtext("rens", "?"), field(words, "male") or "?",
            field(words, "female") or "?", data.findtext("waiterid", "?"))
    if cmd == "order":
        return f"{words[1]} orders {catalogue.order(words[3:])}: {said}"
    if cmd == "payorder":
        dishes = catalogue.order(w for w in words[3:] if "=" not in w)
        paid = field(words, "pay") or field(words, "cash") or "?"
        return f"{words[1]} orders {dishes} and pays {paid} in the same step: {said}"
    if cmd == "cancel":
        dishes = catalogue.order(w.split(":")[0] for w in words[3:])
        return f"{words[1]} cancels {dishes}: {said}"
    if cmd == "hasten":
        return f"{words[3]} hastens {catalogue.dish(words[2])}: done"
    if cmd == "deskdetail":
        desk = data.find("desk")
        rows = data.findall("row")
        if not rows:
            return f"the bill of {desk.text if desk is not None else '?'}: nothing on it (the table is free)"
        total = sum(float(r.get("qty", "0")) * float(r.get("prc", "0") or 0) for r in rows
                    if r.get("Exp") != "1" or float(r.get("prc", "0") or 0) > 0)
        dishes = ", ".join(catalogue.dish(r.get("gds", "")) + " ×" + r.get("qty", "?") + " " + r.get("dw", "")
                           for r in rows if r.get("Exp") != "1" or float(r.get("prc", "0") or 0) > 0)
        return f"the bill of {desk.text}: {dishes}; {total:g} in all"
    if cmd == "printalldish":
        return f"{words[1]}'s order list goes to the printer: {said}"
    if cmd == "changedesk":
        return f"the guests of {words[2]} move to {words[-1]}: {said}"
    if cmd == "call":
        return f"{words[2]} calls for service ({field(words, 'param1')}): {said}"
    if cmd == "cleardesk":
        return f"table {words[2]} cleared for the next guests"
    if cmd == "cardxiaof":
        card = data.find("card")
        bill = data.find("jies")
        if card is not None:
            return "{} shows member card {} ({}, {}, balance {}) for a bill of {}".format(
                words[1], card.get("id"), card.get("cust"), card.get("type"), card.get("jine"),
                bill.get("amt") if bill is not None else "?")
    if cmd == "jies":
        return f"{words[1]} pays by member card: {said}"
    if cmd == "prepay":
        return "the PDA asks the payment relay for QR codes of {} for {}: Alipay {}, WeChat {}".format(
            field(words, "amount"), words[1], data.findtext("AliGoodID", "-"), data.findtext("WXGoodID", "-"))
    if cmd == "checkpay":
        status = data.findtext("status", "?")
        if status == "1":
            return f"the PDA checks: paid by {data.findtext('PayMode', '?')} (guest {data.findtext('buyer', '?')})"
        return f"the PDA checks: not paid yet (status {status})"
    return f"{request}: {said or 'done'}"


def device(home):
    catalogue = Catalogue(home)
    request, answer = None, []

    def flush():
        if request is not None:
            line = tell_device(request, "\n".join(answer), catalogue)
            if line:
                print("  " + line)

    for line in sys.stdin.read().splitlines():
        if line.startswith("--> "):
            flush()
            request, answer = line[4:], []
        elif line.startswith("<-- "):
            answer = [line[4:]]
        elif request is not None and answer:
            answer.append(line)
        elif line.strip():
            print("  " + line)
    flush()


def fetch():
    parts, totals, problems = {}, "", []
    for line in sys.stdin.read().splitlines():
        found = re.match(r"\s+(.+?)\s+(\d+)\s+(\d+) bytes$", line)
        if found:
            parts[found.group(1)] = int(found.group(2))
        elif re.match(r"\d+ requests", line):
            totals = line
        elif line.startswith("problem: "):
            problems.append(line[9:])
    pictures = sum(n for what, n in parts.items() if what.startswith("CaipPic"))
    pages = sum(1 for what in parts if what.startswith("page "))
    print(f"  {parts.get('query caip', 0)} dishes, {parts.get('query zuot', 0)} tables, "
          f"{parts.get('query kouw', 0)} tastes, {pictures} pictures, {pages} query pages; {totals}")
    for problem in problems:
        print("  problem: " + problem)


PAY_TYPES = {"wx": "WeChat", "ali": "Alipay", "cash": "cash"}


def online(kind):
    document = json.load(sys.stdin)
    if kind == "order":  # an order as the platform offers it
        dishes = ", ".join(f"{d.get('name')} ×{d.get('qty')}" + (f" ({d['memo']})" if d.get("memo") else "")
                           for d in document.get("list", []))
        total = sum(float(d.get("amt", 0)) for d in document.get("list", []))
        print(f"  a guest orders online for table {document.get('table')} ({document.get('pscount')} guests): "
              f"{dishes}; {total:g} in all")
        return
    if kind == "payment":  # a payment request as the platform offers it
        if str(document.get("state")) == "0":
            print(f"  the guest at {document.get('table')} asks for the bill on the phone")
        else:
            how = PAY_TYPES.get(document.get("type"), document.get("type"))
            print(f"  the guest at {document.get('table')} pays {document.get('payamt')} by {how} on the phone")
        return
    records = document.get(kind, [])
    for record in records:
        if kind == "confirms":
            print(f"  shoplink confirms online order {record.get('id')} to the platform: {record.get('hint')}")
        elif kind == "bills":
            bill = json.loads(record.get("data", "{}"))
            dishes = ", ".join(f"{d.get('name')} ×{d.get('qty')}" for d in bill.get("bill", []))
            total = sum(float(d.get("amt", 0)) for d in bill.get("bill", []))
            print(f"  the bill of {bill.get('id')} goes to the platform: {dishes}; {total:g} in all")
        elif kind == "cash":
            print(f"  payment {record.get('id')} of table {record.get('bzid')} settled at the front desk "
                  "and reported to the platform")


def main(argv):
    if len(argv) >= 2 and argv[1] == "device":
        home = argv[argv.index("--home") + 1] if "--home" in argv else "."
        device(home)
    elif len(argv) == 2 and argv[1] == "fetch":
        fetch()
    elif len(argv) == 3 and argv[1] == "online":
        online(argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
