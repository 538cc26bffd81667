#pragma once
// Orders written as words, so that a person can order from the command line or a script:
//
//   order TABLE WAITER DISH...    an adddish request
//   cancel TABLE WAITER LINE...   a deldish request
//   payorder TABLE WAITER [cash=AMOUNT] [pay=AMOUNT] [card=CARD] DISH...
//                                 a payadddish request: order and settle in one step (cash
//                                 tendered, the amount paid otherwise, the card that pays it)
//
//   DISH  CODE[xQTY][:t=TASTE,TASTE][:u=UNIT][:p=PRICE][:c=METHOD][:a=CHARGE][:n=NUMBER]
//         a set meal is its dish word followed by its choices, each after "/":
//         09001/02002/08001 (the set 09001 with 02002 and 08001)
//   LINE  LINE[xQTY][:d=NAME][:r=REASON][:n=NUMBER]
//         LINE is the ordered line as the bill names it (its line id, or the dish code)
//
// A line without p= leaves the price to the menu ("-1"), except a set's choices, which the set's
// price covers (0). Every line carries the device's next order number unless it names one (n=); the
// numbers are given out from `nextNumber` in order.
#include <string>
#include <vector>

#include "device_request.h"

namespace orvanta::devclient {

// True when `word` is a command word of this module ("order", "cancel", "payorder").
bool IsOrderWord(const std::string& word);

// Fills `request` (its cmd and fields) from the words (the first is one of this module's).
// `nextNumber` gives the order numbers and is left at the one after the last line's. False with
// a message for words it cannot read.
bool BuildOrderRequest(const std::vector<std::string>& words, long long* nextNumber,
                       DeviceRequest* request, std::string* error);

}  // namespace orvanta::devclient
