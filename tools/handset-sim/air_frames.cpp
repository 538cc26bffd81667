/*
 * Builds and parses the handset radio frames and cuts a raw byte stream into candidate frames. The
 * handset number and the code are each followed by their 255 complement; data frames add a length,
 * packet total and sequence, and a check byte computed by the same rule on both sides. FrameCutter
 * output is meant to go to ReadFrame, which checks the shape.
 */
#include "air_frames.h"

namespace orvanta::handsetsim {
namespace {

unsigned char U(char c) { return static_cast<unsigned char>(c); }
char C(int v) { return static_cast<char>(v & 0xFF); }

// E.g. handset 3 gives the bytes 00 03 FC.
std::string Head(int handset) { return {C(0x00), C(handset), C(255 - handset)}; }

}  // namespace

std::string EmptyFrame(int handset) { return Head(handset) + C(0xFF); }

std::string ControlFrame(int handset, int code) {
  return Head(handset) + C(code) + C(255 - code) + C(0xFF);
}

std::string DataFrame(int handset, int code, int total, int seq, std::string_view data) {
  std::string body;
  body += C(total);
  body += C(seq);
  body += data;
  int sum = 0;
  for (char c : body) sum += U(c);
  std::string frame = Head(handset) + C(code) + C(255 - code) + C(int(body.size()));
  frame += body;
  // E.g. body bytes summing to 300 give a check byte of 300 % 128 + 1 = 45.
  frame += C(sum % 128 + 1);
  frame += C(0xFF);
  return frame;
}

std::optional<AirFrame> ReadFrame(std::string_view f) {
  if (f.size() < 4 || U(f[0]) != 0x00 || U(f.back()) != 0xFF) return std::nullopt;
  if (U(f[1]) + U(f[2]) != 255) return std::nullopt;
  AirFrame frame;
  frame.handset = U(f[1]);
  if (f.size() == 4) return frame;  // the end byte in the code's place: an empty frame
  if (f.size() < 6 || U(f[3]) + U(f[4]) != 255) return std::nullopt;
  frame.code = U(f[3]);
  if (f.size() == 6) {
    frame.kind = AirFrame::Kind::kControl;
    return frame;
  }
  const std::size_t length = U(f[5]);
  // The length must cover at least total and seq, and the frame must be exactly six header bytes,
  // the body, the check byte and the end byte.
  if (length < 2 || f.size() != 6 + length + 2) return std::nullopt;
  frame.kind = AirFrame::Kind::kData;
  const std::string_view body = f.substr(6, length);
  frame.total = U(body[0]);
  frame.seq = U(body[1]);
  frame.data.assign(body.substr(2));
  int sum = 0;
  for (char c : body) sum += U(c);
  frame.sumOk = U(f[6 + length]) == sum % 128 + 1;
  return frame;
}

std::optional<std::string> FrameCutter::Push(char byte) {
  if (U(byte) == 0x00) {
    partial_.assign(1, byte);
    inFrame_ = true;
    return std::nullopt;
  }
  if (!inFrame_) return std::nullopt;
  partial_ += byte;
  if (U(byte) != 0xFF) {
    if (partial_.size() > 300) inFrame_ = false;  // no frame is that long: wait for a new start
    return std::nullopt;
  }
  inFrame_ = false;
  // Once the frame has been moved out, bytes are ignored until the next 00, which reassigns
  // partial_.
  return std::move(partial_);
}

}  // namespace orvanta::handsetsim
