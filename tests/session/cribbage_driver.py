"""Plays cribbage on the real programs' game pages by synthetic clicks.

What to click is read from the scripted site: every move of a player is
saved in the site's match store as the whole 2,524-byte game-state record
of his view (0x443), and every game message is relayed and logged. The
driver decodes the newest saves to learn each player's phase, hand and the
pegging count, picks a legal move as the test robot of the cribbage tests
does, and clicks its canvas point, mapped through the game page's canvas
rectangle on the screen (the page scales the 733 x 472 canvas to its width).
After a move it waits for that player's next save or message before it
moves for him again: it never waits for a time.
"""

import struct

# run_session.py puts the peer's package on the path (through run_e2e).
from zanpeer.names import ServerCmd

CANVAS_WIDTH, CANVAS_HEIGHT = 733, 472
RECORD_SIZE = 2524

# Phases of the record.
PHS_NONE, PHS_MATCHSTART = 0, 3
PHS_OPTIONS, PHS_OPTIONSWAIT = 20, 21
PHS_CUT, PHS_CUTSHOWN, PHS_CUTDONE = 22, 23, 24
PHS_DISCARD, PHS_DISCARDED = 26, 27
PHS_PLAY, PHS_PLAYWAIT = 28, 29
PHS_SHOW, PHS_SHOWDONE = 30, 31

# Game message numbers the driver reads from the relays.
MSG_ENDMOVE = 15
MSG_STARTCARD = 37
MSG_OPTIONS = 49
MSG_CARDDRAWNCONTINUE = 55

# Canvas points of the controls (inside their pictures).
DECK = (378, 320)
CONTINUE = (430, 320)
TO_CRIB = (340, 295)
# The lower part of the next-deal button, below the hand's cards.
NEXT_DEAL = (400, 430)
POINTS_61 = (240, 215)
OK = (360, 340)
HAND_CENTRE, HAND_TOP, HAND_STEP, CARD_WIDTH = 346, 323, 22, 70
# Points inside controls drawn only in their phase, left of the words our
# buttons carry, with the pictures' colours there.
OK_PROBE = ((300, 343), (62, 149, 69))
DECK_PROBE = ((310, 320), (59, 111, 191))
TO_CRIB_PROBE = ((298, 296), (59, 112, 191))
NEXT_DEAL_PROBE = ((345, 427), (230, 169, 50))
# In place of a probe: a move to click again until the player moves.
AGAIN = "again"


def stage_of(probe):
    """The stage of a match a move with this probe belongs to: the options,
    the cut, the discard, the next deal, or else a card of the play."""
    stages = {OK_PROBE: "options", DECK_PROBE: "cut", TO_CRIB_PROBE: "discard", NEXT_DEAL_PROBE: "next-deal"}
    return stages.get(probe, "play")


def hand_slot(count, slot):
    """The canvas point of a card of a hand of `count` cards."""
    width = (count - 1) * HAND_STEP + CARD_WIDTH
    left = HAND_CENTRE - width // 2
    return (left + slot * HAND_STEP + 11, HAND_TOP + 50)


def card_points(card):
    rank = ((card % 54) - 2) // 4
    if rank < 10:
        return rank + 1
    return (10, 10, 10, 1)[max(0, min(rank - 10, 3))]


class View:
    """One save: a player's view of the match."""

    def __init__(self, data, by, seq):
        if len(data) != RECORD_SIZE:
            raise ValueError("a save of %d bytes, not a record" % len(data))
        self.data = data
        self.by = by
        self.seq = seq

        def i32(offset):
            return struct.unpack_from("<i", data, offset)[0]
        self.phase = i32(0)
        self.opponent_phase = i32(4)
        self.options = struct.unpack_from("<I", data, 12)[0]
        self.points_to_win = data[66]
        self.hand = [c for c in data[69:77]][:data[113]]
        self.count = data[113]
        self.opponent_count = data[103]
        self.pegging = data[168]
        self.opponent_is_dealer = data[169]
        self.scores = list(data[170:176])
        self.starter = data[194]
        self.crib = list(data[189:193])
        self.match_over = data[2480]
        self.game_over = data[2481]
        self.saver = data[24:52].split(b"\0")[0].decode("latin-1")

    def essentials(self):
        """What a restore must bring back as it was saved."""
        return {"phase": self.phase, "opponentPhase": self.opponent_phase, "hand": self.hand,
                "opponentCount": self.opponent_count, "pegging": self.pegging, "scores": self.scores,
                "starter": self.starter, "crib": self.crib, "dealer": self.opponent_is_dealer,
                "pointsToWin": self.points_to_win, "options": self.options}

    def __repr__(self):
        return "View(by=%s phase=%d/%d hand=%s peg=%d scores=%s over=%d)" % (
            self.by, self.phase, self.opponent_phase, self.hand, self.pegging, self.scores, self.match_over)


class Match:
    """What the site's log says of the match at one table since `start`
    (a log line count): saves, relays and the store's other records."""

    def __init__(self, lines, start, ids):
        self.saves = []         # View, in the site's order
        self.relays = []        # (seq, nick, messageId, value)
        self.records = []       # the store's other kinds: started, finished, ...
        self.ids = ids
        for seq, entry in enumerate(lines):
            if seq < start:
                continue
            kind = entry.get("kind")
            if kind == "match":
                record = entry["record"]
                if record.get("kind") == "saved":
                    self.saves.append(View(bytes.fromhex(record["data"]), record["by"], seq))
                else:
                    self.records.append(dict(record, seq=seq))
            elif kind == "relay" and entry.get("number") == ServerCmd.GameMessage:
                self.relays.append((seq, entry.get("nick"), entry.get("messageId"), entry.get("value")))

    def latest(self, user_id):
        for view in reversed(self.saves):
            if view.by == user_id:
                return view
        return None

    def newest(self):
        return self.saves[-1] if self.saves else None

    def progress(self, nick, user_id):
        """A mark that changes whenever the player saves or sends."""
        return (sum(1 for v in self.saves if v.by == user_id), sum(1 for r in self.relays if r[1] == nick))

    def relayed(self, nick, message_id):
        return [r for r in self.relays if r[1] == nick and r[2] == message_id]

    def finished(self):
        return [r for r in self.records if r.get("kind") in ("finished", "complete")]


class Player:
    def __init__(self, member, chair):
        self.member = member
        self.chair = chair
        self.acted_at = None    # progress mark when the driver last moved for him
        self.acted_points = None  # and the clicks of that move
        self.acted_when = 0.0
        self.moves = 0


def phase_of(match, player, opponent):
    """The player's phase as the newest save of the two tells it: his own
    save says it as its own phase, the opponent's as the other's."""
    own = match.latest(player.member.id)
    other = match.latest(opponent.member.id)
    if own is None and other is None:
        return None
    if other is None or (own is not None and own.seq > other.seq):
        return own.phase
    return other.opponent_phase


def own_turn_to_play(match, player, opponent):
    """Whether it is the player's turn in the play, and whether his own
    program said so (his newest save). A turn that only the opponent's save
    tells (after a go, or the first of a deal) may not have reached his
    program yet: its move is clicked again until he moves, which is safe,
    as a click out of turn does nothing and a card laid ends the turn."""
    own = match.latest(player.member.id)
    other = match.latest(opponent.member.id)
    if own is None:
        return False, False
    if other is None or own.seq > other.seq:
        return own.phase == PHS_PLAY, True
    return other.opponent_phase == PHS_PLAY, False


def choose(match, player, opponent, new_match=False):
    """The player's possible next moves, each (canvas points to click, the
    canvas point and colour his page shows once he can make it); the first
    whose control shows is his move. The newest save tells his phase, but
    his own may be newer news of him (the other has not heard yet that he
    went on to a new match), so his own save's phase is tried too: the
    controls tell which holds. The button after a decided match begins the
    next one: it is clicked only with `new_match`."""
    own = match.latest(player.member.id)
    moves = []
    for phase in [phase_of(match, player, opponent)] + ([own.phase] if own is not None else []):
        move = choose_in(match, player, opponent, phase, new_match)
        if move and move not in moves:
            moves.append(move)
    return moves


def decided(match, player, opponent):
    """Whether a player's newest save says the match is over. The button of
    the show then reads "New Match", in the colour and place of "Next
    Deal"; a side may know it before the winner's finish is in."""
    return any(view is not None and view.match_over
               for view in (match.latest(player.member.id), match.latest(opponent.member.id)))


def choose_in(match, player, opponent, phase, new_match=False):
    """The player's move in a phase: (canvas points to click, the canvas
    point and colour his page shows once he can make it), or None. The
    colour is a control the page draws only in that phase: a click before
    his program has got there would be lost."""
    own = match.latest(player.member.id)
    newest = match.newest()
    options = [r[0] for r in match.relays if r[2] == MSG_OPTIONS]
    if options and (newest is None or options[-1] > newest.seq):
        # The options went out after the last save: both cut, and nothing
        # is saved before that.
        if [r for r in match.relayed(player.member.nick, MSG_CARDDRAWNCONTINUE) if r[0] > options[-1]]:
            return None
        phase = PHS_CUT
    if phase in (None, PHS_OPTIONS, PHS_OPTIONSWAIT, PHS_MATCHSTART):
        # 61 points, one game.
        return [POINTS_61, OK], OK_PROBE
    discard = [hand_slot(6, 0), hand_slot(6, 1), TO_CRIB], TO_CRIB_PROBE
    if phase in (PHS_CUT, PHS_CUTSHOWN, PHS_CUTDONE):
        if phase == PHS_CUTDONE:
            # Continues that crossed: each program takes the other's after
            # its own, which opens the discard with nothing saved.
            since = options[-1] if options else -1
            if [r for r in match.relayed(opponent.member.nick, MSG_CARDDRAWNCONTINUE) if r[0] > since]:
                return discard
            return None
        return [DECK, CONTINUE], DECK_PROBE
    if phase in (PHS_DISCARD, PHS_DISCARDED):
        if phase == PHS_DISCARDED:
            # Once both have given their cards the start card is turned and
            # the play begins with nothing saved: the dealer's opponent then
            # leads, which only the start card's message tells.
            turned = [r for r in match.relays if r[2] == MSG_STARTCARD and (newest is None or r[0] > newest.seq)]
            if turned and own is not None and own.opponent_is_dealer:
                for slot, card in enumerate(own.hand):
                    if card != 0xFF:
                        point = hand_slot(own.count, slot)
                        return [point, point], AGAIN
            return None
        # A new deal gives six cards: the two first go to the crib.
        return discard
    if phase in (PHS_PLAY, PHS_PLAYWAIT):
        turn, told = own_turn_to_play(match, player, opponent)
        if not turn:
            return None
        # The newest save's count, else the player's own: a save the other
        # made on laying the card that closed a run at 31 can reach the site
        # after the new run's, and still says 31 when the player leads at 0.
        # A card that does not fit the real count is refused by the game.
        for pegging in (newest.pegging, own.pegging):
            for slot, card in enumerate(own.hand):
                if card != 0xFF and card_points(card) + pegging <= 31:
                    # The first click selects the card, the second lays it.
                    point = hand_slot(own.count, slot)
                    return [point, point], None if told else AGAIN
        return None
    if phase == PHS_SHOW:
        if decided(match, player, opponent) and not new_match:
            return None
        return [NEXT_DEAL], NEXT_DEAL_PROBE
    return None
