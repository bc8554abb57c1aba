// The five process-wide diagnostic switches, read from system properties at
// every VimoraTagInit. They are atomics because several analyzers may run on
// several threads while another thread calls VimoraTagInit.
#ifndef VIMORATAG_LOG_SWITCHES_H
#define VIMORATAG_LOG_SWITCHES_H

namespace QVVimoraTag {

// Reads trace, bypass, log, dump and drawBox, in that order.
void ReadSwitches();

bool IsBypassOn();
bool IsTraceOn();
bool IsLogOn();
bool IsDumpOn();
bool IsDrawBoxOn();

// A property value switches a flag on when its first character is '1'.
bool PropertyValueIsOn(const char* value);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_LOG_SWITCHES_H
