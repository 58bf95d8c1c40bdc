#pragma once

// A window that writes down every report the client role gives it, one line
// per call: "Name(arg,arg,...)", numbers in decimal, a null text as "null".

#include "clientcallrecorder.h"

class RecordingClientWindow final : public ClientCallRecorder<CompactCallFormat, ZAN_ClientCallback>
{
};
