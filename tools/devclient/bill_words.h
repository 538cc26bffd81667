#pragma once
// Bills, cards and payment written as words:
//
//   bill TABLE                          deskdetail: the table's bill
//   readcard TABLE CARD PASSWORD [ID]   cardxiaof: read a member card for the bill (ID: the
//                                       consumption id the answer carries back)
//   paycards TABLE PAYMENT... [id=ID]   jies: settle; PAYMENT is AMOUNT@CARD, or AMOUNT in cash
//   sharebill WAITER TABLE [P1 [P2]]    share
//   qrpage WAITER TABLE                 game: the table's QR-code pages
//   evaluate TABLE OVERALL TASTE SERVICE AMBIENCE [SUGGESTION]
//                                       pingj: the guest's evaluation
//   qrpay TABLE AMOUNT [ID [PUSHID]]    prepay: ask the payment relay for QR codes
//   checkqr TABLE ALIGOODID WXGOODID    checkpay: is a QR payment complete ("-" for none)
//
// (payorder, which orders and settles in one step, is an order word: order_words.h.)
#include <string>
#include <vector>

#include "device_request.h"

namespace orvanta::devclient {

bool IsBillWord(const std::string& word);

// Fills `request` (its cmd and fields) from the words; false with a message for words it cannot
// read.
bool BuildBillRequest(const std::vector<std::string>& words, DeviceRequest* request,
                      std::string* error);

}  // namespace orvanta::devclient
