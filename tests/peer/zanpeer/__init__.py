"""Scripted server peer for the client's network tests.

Scripts usually start with `from zanpeer import *` to get the builders
below; `peer` (the argument of run) gives everything else.
"""

from .codec import (ACK, HELLO, NACK, REPLY, Command, Negot, Packet, cmd_file_piece,
                    cmd_file_transfer_denied, cmd_from_signature, cmd_simple, double_bits,
                    float_bits, negot_ack, negot_hello, negot_nack, negot_reply, unpack_signature)
from .peer import WRONG, DeadlineExceeded, ScriptFailure

__all__ = ["ACK", "HELLO", "NACK", "REPLY", "Command", "Negot", "Packet", "cmd_file_piece",
           "cmd_file_transfer_denied", "cmd_from_signature", "cmd_simple", "double_bits",
           "float_bits", "negot_ack", "negot_hello", "negot_nack", "negot_reply",
           "unpack_signature", "WRONG", "DeadlineExceeded", "ScriptFailure"]
