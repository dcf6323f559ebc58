// SPDX-License-Identifier: MIT
// The DAC's ports and the retrace bit, read on the host's clock.
#include "platform/ports.h"

#include "platform/machine.h"

namespace pc {
namespace {

std::uint8_t ReadRetraceStatus(Machine& m) {
  // A poll with no retrace edge since the last one would only spin on real
  // hardware: let time run to the next edge instead. The first poll has
  // nothing to repeat and reads the beam as it is.
  const Ticks now = m.host->Now();
  const bool repeated = m.last_retrace_poll >= 0 && now < NextRetraceEdge(m.last_retrace_poll);
  if (repeated) m.host->SleepUntil(NextRetraceEdge(now));
  m.last_retrace_poll = m.host->Now();
  return InRetrace(m.last_retrace_poll) ? kRetraceBit : 0;
}

}  // namespace

std::uint8_t InPort(std::uint16_t port) {
  Machine& m = TheMachine();
  switch (port) {
    case kDacData: {
      const std::uint8_t v = m.dac.rgb[static_cast<std::size_t>(m.dac.read_position)];
      m.dac.read_position = (m.dac.read_position + 1) % 768;
      return v;
    }
    case kInputStatus: return ReadRetraceStatus(m);
    default: return 0xFF;  // nothing answers on other ports
  }
}

void OutPort(std::uint16_t port, std::uint8_t value) {
  Dac& dac = TheMachine().dac;
  switch (port) {
    case kDacReadIndex: dac.read_position = value * 3; break;
    case kDacWriteIndex: dac.write_position = value * 3; break;
    case kDacData:
      dac.rgb[static_cast<std::size_t>(dac.write_position)] = value & 63;
      dac.write_position = (dac.write_position + 1) % 768;
      break;
    default: break;
  }
}

}  // namespace pc
