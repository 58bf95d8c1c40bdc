"""The emoticon catalogue: 1969 emoticons (icon numbers 10001 to 11969), the
code typed in chat for each, and the 25 tabs of the emoticon picker with their
icons in display order. The one source of the emoticon table resource
(make_text_tables.py) and of the catalogue compiled into the lobby models
(make_emoticon_catalogue.py).
"""

FIRST_EMOTICON = 10001
LAST_EMOTICON = 11969

# The codes of 10001 to 11969 in number order, one blank between two codes.
# Backslashes and apostrophes are part of the codes (":\\'ouch").
CODES = r"""
:) :cl :d :bd :)) :blush :))) :prd :tehe :t) :1t) :( :(( a:p l^o( r^o( >:| >:( ;) ;( luv:) x:) :xox
:rose) :luv :b) :s :$ (-: :p >p: :crzy 8p) grn:) +o( (woo) h:p (ugh) :a y:) (zzz) (argh) :-o g:) (h)
(h:) s8-| s8-|b :-# :# (huh) (hmm) (woot) :^o :j) :j2) :no) :\'ouch :?) (oh) :w) (:mail) (cell) be:)
:\'* :\'( cig:) <:o) |-) :cc :bag) :bl( b:| (6) (:@) :@ m:) (drac) (veil) (dj) n:) n2:) :md) :tube)
:can) :lfsvr) :scub) (snork) :gbk) :gbl) :gbr) :gcrl) :bea) :cap) :htbk) :htbr) :htgr) :htwt) :htrd)
:htgrd) :bb1) :bb2) :ban) :cleo) :mum) :sail) :opr) :frmn) :chf) :build) :gb) :mm) :ang) :gma) :gpa)
:prn) :rdr) :dtape) pir:) pir:-| pir:8 pir;) pir:)2 pir:)3 ph:) p:) *:) (4h) (l) (lp) (lr) (ll)
(2ll) (8h) (8rib) (lc) (lfire) (3ll) (u) (u2) (ilu) (ily) (swak2) (swak3) (swak4) (k) (kr) (k4) (k5)
(swak5) (k2) ({) (}) ({l) (}l) (hug) (hug2) (y) (n) (y2) (n2) (y3) (loser) (ok) (ok2) (gl) (hpeace)
(hilu) (clap) (clap2) (feet) (elv) (male) (male2) (male3) (male4) (fem) (fem2) (fem3) (fem4) (fem5)
(gsl) (cowboy) (cbh) (cbb) (cowgirl) (cgh) (cgb) (biron) (saddle) (lasso) (cuffs) (cuffs2) (gun)
(icu1) (icu2) (eyegl) (eyegr) (hface) (hot) (new) (brb) (brb2) (lol) (lol2) (bye) (bye2) (hi) (cya)
(go) (no) (no2) (nosign) (qmk) (qmk2) (ckmk) (eu) ($) (!2) (!) (peace) (baby) (baby2) (pdp) (bdp)
(pacp) (pacb) (bbot) (rt) (rd) (bblock1) (bblock2) (bblock3) (bblock4) (teddy2) (teddy3) (teddy4)
(teddy5) (teddy6) (teddy) (cfire) (fire) (bckpck) (slpbag) (tent) (cooler) (lantern) (clapbrd)
(moviet) (moviet2) (mpop) (msoda) (tank) (cannon) (chev) (chev2) (chev3) (pmdev) (pmcam) (pmcan)
(pmcop) (pmcow) (pmpir) (pmnin) (pboy) (bomb) (shoer) (shoep) (wcan) (boot) (fireht) (ci) (cig)
(lighter) (bomb2) (6b) (63) (luck) (magic) (wand) (dogh) (paw) (usa) (gvy) (gvy2) (rib) (um) (art)
(:x) (clwns) (swblu) (swred) (bkr3) (bkr) (bkr2) (micro) (med) (amb) (drbag) (nbag) (fak) (x)
(crutch) (ba) (shot) (shot3) (cowhd) (pighd) (pighd2) (fox) (tgrhd) (lionhd) (mkyhd) (mouhd) (blhd)
(wolf) (zebhd) (pup) (dog) (dog2) (dog3) (dogb) (&2) (&) (@@) (@@2) (pnd) (pnd2) (koa) (kang) (cml)
(ape) (mky) (bear) (gator) (frg2) (frg) (frgf) (gir) (bah) (mse) (sku) (sqgr) (sqb) (bun) (rbt) (tu)
(tort) (ele) (dnky) (pig) (@) (cowhds) (elkhd) (reinhd) (gohd) (rcn) (hrshd) (horseb) (horseb2)
(horse) (horse2) (hrsl) (roost) (roost2) (ck2) (ck) (cklay) (cksit) (egl2) (duck) (pck) (egl) (hb)
(hbf) (nest) (wren) (mal) (owl) (vul) (lb) (peng) (pgn) (ape2) (flam2) (flam) (bcage) (pelican2)
(pelican) (swanb2) (swanb) (par) (par2) (swanw2) (swanw) (parr2) (parr) (blb) (blb2) (gull2) (gull)
(ant) (ant2) (bee2) (bee) (bee3) (blkw) (bug) (bug3) (bug2) (bug4) (fly) (spdr) (dbgr) (lbug)
(lbug2) (dfly1) (dfly) (dfly2) (dfly3) (bfly) (bflym) (bflys2) (bflys) (bflys4) (bflys3) (catep)
(dinohd) (dino) (dinoe) (draghd) (dragon) (draghd2) (dragon2) (dragonb) (iglo) (house) (house2)
(house5) (house3) (house4) (cabl) (tee) (iglo2) (brdg) (lwb) (pbb) (pbs) (drill) (hamr) (tool1)
(tool2) (scrw) (tool3) (tool4) (wre) (cau) (cone) (hh) (tub) (shower) (firepl) (grill) (bbq) (bed)
(bed2) (calc) (lock) (comlk) (safe) (hrgls) (mag) (tv) (cha) (cou) (cha2) (sto) (dsk) (dsks) (door)
(flash) (glb) (i) (gold) (fbowl) (pic) (wash) (washdr) (mop) (broom) (stve) (tab) (tab2) (toild)
(toilu) (tp) (cofp) (teap) (teak) (toast) (cmr) (o) (o2) (o3) (o4) (o5) (~) (~mt) (cd) (cd4) (vinyl)
(cd2) (grpiano) (guit) (guit2) (guit3) (drum) (drum2) (piano) (pk) (8s) (8) (84) (85) (82) (83)
(msp) (jbox) (book) (ey) (eo) (co) (co2) (co3) (bblz) (t) (p) (p2) (pen) (penpt) (pkpr) (scis)
(swak) (wat) (88) (key) (keys) (apl) (aplc) (kiwi) (ban) (banp) (cher) (grape) (pch) (straw) (org)
(lime) (pretz) (wtrm2) (papa) (pine) (arti) (crt) (chili) (chili2) (corn) (pump) (pea) (tom) (tom2)
(mush) (mush2) (onion) (icedt) (b) (beer2) (c) (c2) (c3) (teab) (icet) (d) (d1) (d2) (d3) (soda)
(wine) (coco) (coco2) (ds) (lem) (marg) (jellsht) (icecb) (eat) (egg) (ffd) (spshkr) (ffry) (ham)
(ham2) (icc2) (htdg) (icebaro) (icebar) (icc) (icebl) (pan) (ut) (pi) (san2) (san) (cer) (soup)
(spin) (spin2) (cheese) (swch) (croi) (brdsl) (brd) (sushi) (~pl) (~ch) (~ch2) (~ch3) (cck) (pie)
(donuts) (lolli2) (lolli) (ccorn) (ccorn2) (ab) (frb) (picb) (clra) (clrb) (clrc) (clrd) (clre)
(clrf) (clrg) (clrh) (clri) (clrj) (clrk) (clrl) (clrm) (clrn) (clro) (clrp) (clrq) (clrr) (clrs)
(clrt) (clru) (clrv) (clrw) (clrx) (clry) (clrz) (btflya) (btflyb) (btflyc) (btflyd) (btflye)
(btflyf) (btflyg) (btflyh) (btflyi) (btflyj) (btflyk) (btflyl) (btflym) (btflyn) (btflyo) (btflyp)
(btflyq) (btflyr) (btflys) (btflyt) (btflyu) (btflyv) (btflyw) (btflyx) (btflyy) (btflyz) (alpha)
(alphb) (alphc) (alphd) (alphe) (alphf) (alphg) (alphh) (alphi) (alphk) (alphl) (alphm) (alphn)
(alpho) (alphp) (alphq) (alphr) (alphs) (alpht) (alphu) (alphv) (alphw) (alphx) (alphy) (alphz)
(ger) (f) (f2) (w) (ft) (ft2) (fp) (fp2) (rose) (rbud) (rbud2) (rosey) (rosey2) (sunfl) (bop) (bop2)
(tflwr) (fmn) (hib) (fbl) (carn) (orch) (pop) (purp) (wl) (fy1) (fo1) (fv) (pflwl) (pflwr) (rdflw)
(rdflw2) (lilly) (lilly2) (3flwl) (3flwr) (sunfll) (sunflr) (ivy) (ivy2) (fltopl) (fltopr) (rdflw3)
(rdflw4) (tfor) (tfpur) (hrtflw) (hrtflw2) (daisq) (sunsq) (tulsqy) (tulsqr) (leaf) (tree) (tree2)
(tree3) (pt) (ptb) (pt2) (mufn) (vol) (#) (#:) (#c) (s2) (s) (torn) (r) (r2) (st) (li) (tstorm)
(libolt) (world) (worldt) (ast) (pla) (com) (earth) (earth2) (ecl) (jup) (mw) (sat) (spac) (*gr) (*)
(*g) (*r) (*p) (2*) (2*2) (2*3) (2*4) (*4) (aries) (taur) (gemni) (cancr) (leo) (virgo) (libra)
(scorp) (sagi) (capcrn) (aquar) (pisc) (b1) (b1a) (b2) (b2a) (b5) (b5a) (b3) (b3a) (b4) (b4a) (sub)
(subr) (lhouse) (lhouse2) (vinga) (sb3) (sb33) (sb5) (sb55) (sb4) (sb44) (sb2) (sb22) (sb1) (sb11)
(dol2) (dol4) (dol) (dol5) (dol3) (sharkf) (sharkf2) (shark) (shark2) (ff1) (ff11) (jelly) (jelly2)
(seal2) (seal) (clf) (clf2) (af) (af2) (fish1) (fish11) (fish2) (fish22) (fish3) (fish33) (fish4)
(fish44) (fish5) (fish55) (squid) (squid2) (puf) (puf2) (salm) (salm2) (bass) (bass2) (mr) (mr2)
(gw) (gw2) (lob) (lob1) (crab) (koi) (koi2) (sea) (sea2) (fish6) (fish7) (fish8) (fish9) (fish12)
(fish13) (ff2) (ff22) (lob2) (octo) (octop) (anch) (anch2) (capt) (lant) (chb) (chb2) (chr) (chr2)
(zof) (zof2) (ns) (ns2) (sos) (treas) (treas2) (map) (map2) (shm) (pirfl) (pirfl2) (skred) (skpp)
(skbl) (skwh) (pirfl3) (swords) (barr) (sb) (wheel) (merm) (merm2) (merm3) (merm4) (trid) (trid2)
(trid3) (trid4) (bikp) (bikg) (bikr) (biklb) (biky) (bikb) (ssb) (ssg) (ssy) (ssbl) (ssp) (sso)
(ffg) (ffp) (ffb) (ffm) (fflg) (shell2) (claml) (claml2) (clams) (clams2) (shell3) (shell33)
(shell4) (shell44) (sf) (sf2) (sd) (ftbl) (ftbr) (ftdbl) (ftdbr) (ftpl) (ftpr) (ftppl) (ftppr)
(feetb) (feetpp) (gogg) (goggl) (snorkel) (lifsav) (lifsav2) (pail2) (pail3) (pail4) (lot) (para)
(para2) (para3) (paras) (paras2) (para4) (para5) (wave) (wave2) (bch) (bch2) (bch3) (bb) (hula1)
(hula2) (lei) (base) (ballbat) (bbcap) (bbdia) (fb) (fb2) (fbh) (fbh2) (base2) (soc) (bsktbl)
(bbhoop) (tenbl) (tenrkt) (tenrkt2) (tenrkt3) (tenballs) (golf) (hock) (hock2) (dart) (dartbd) (png)
(png2) (roll) (iskts) (isw) (isw2) (ism) (ism2) (skis) (skilft) (bwlpc) (bwlp) (bwlbl) (8ball)
(sktbrd) (blhrn) (blhrn2) (rfb) (rfb2) (rfg) (rfg2) (ckflg) (rf) (ckflg2) (rfr) (rfr2) (rfy) (rfy2)
(stops) (gpump) (tiref) (spdmtr) (stwhl) (race) (race2) (race3) (race4) (helmet) (helmet2) (helmet3)
(helmet4) (run) (run2) (tugl) (tugr) (stmn3) (stmn4) (stmn) (stmn2) (club) (dia) (spade) (heart)
(cards) (cards2) (ch) (ch2) (joker) (dice2) (dicer) (dice) (slot) (sq4) (bg) (cwp) (rev) (ttt)
(crib) (mah) (gp) (dom) (slight) (jeep) (car1) (car3) (car2) (police) (trolley) (vwvan2) (vwvan)
(modt) (mc) (mc2) (pl) (pl2) (airpl) (airpl2) (heli) (stealth) (jet) (redbar) (hab2) (hab) (hab1)
(mov) (trail) (cargo) (htrail) (wt) (fork) (mail) (semi) (tow) (eng) (flat) (oil) (box) (cab)
(track) (eng2) (cab2) (ball1) (ball2) (ball3) (ball4) (ball5) (ball6) (ball7) (ball8) (ball9)
(blball) (ball11) (ball12) (^w) (^c) (^) (^sm) (g) (bcand) (bpart) (bpart2) (cab3) (con2) (con)
(con3) (con5) (4lc) (4lc2) (shmrk1) (shmrk2) (lphat) (grbeer) (rpog1) (rpog2) (pog) (chrt) (chrt2)
(cbox) (3hrts) (valen) (fc3) (fc4) (fc5) (fc6) (fc) (fc2) (1st) (troph) (troph2) (crwn6) (crwn)
(crwn2) (crwn3) (crwn4) (crwn5) (crwn7) (tiara) (oly) (torch) (torch2) (ebun) (ebun2) (ebskt) (sbks)
(eegg) (ebon) (grad) (candles) (candles2) (#1) (wrngs) (dance) (dance2) (dance3) (dance4) (dance5)
(hall) (hall2) (hall3) (bkpmp) (bcat2) (bcat) (rip) (wh) (ghost) (costume) (skh) (witch) (bat)
(bat1) (bat2) (leaf1) (leaf2) (leaf3) (leaf4) (leaf5) (leaf6) (leaf7) (leaves) (tur) (tur2) (pilh)
(pump2) (copia) (aco) (aco2) <:) <:d <:| <:( <;) <:. (snoman) (snoman1) (snoman2) (snoman3)
(snomanj) (snoman4) (snoman5) (snoman6) (xbow1) (xbow2) (xbow3) (xbow4) (xbow5) (orn3) (orn2) (ornb)
(orng) (ornr) (orny) (xlitb) (xlitr) (xlity) (xlitg) (xbells) (xbells2) (cc) (cc2) (cc3) (cc4)
(xcand) (xcand2) (elf3) (elf2) (elf) (elf4) (rud3) (rud2) (rud) (xtree) (xtree2) (xtree3) (xtree4)
(xtree5) (xtrees) (wreath) (wreath2) (holly3) (holly4) (holly) (holly2) (wreath3) (holly6) (holly7)
(sock5) (sock6) (sock7) (sock8) (sock) (sock2) (sock3) (sock4) (xstock) (mitl) (mitr) (snbl) (snbr)
(snb2l) (snb2r) (santa) (santa3) (santa2) (sanht5) (santa5) (santa6) (mrscls) (mrscls2) (sanht3)
(sanht4) (sanht) (sanht2) (xa) (xsnow) (xsnow2) (snofl) (xstar) (meno) (*dvd) (meno2) (drei) (drei2)
(poin) (poin2) (poin3) (poin4) (poin5) (poin6) (poin7) (carolr) (carol) (gbman) (g2) (g3) (g5) (g4)
(g6) (xdrum) (bod) (cham) (2017a) (hnynm) (hnychm) (biga) (bigb) (bigc) (bigd) (bige) (bigf) (bigg)
(bigh) (bigi) (bigj) (bigk) (bigl) (bigm) (bign) (bigo) (bigp) (bigq) (bigr) (bigs) (bigt) (bigu)
(bigv) (bigw) (bigx) (bigy) (bigz) (lila) (lilb) (lilc) (lild) (lile) (lilf) (lilg) (lilh) (lili)
(lilj) (lilk) (lill) (lilm) (liln) (lilo) (lilp) (lilq) (lilr) (lils) (lilt) (lilu) (lilv) (lilw)
(lilx) (lily) (lilz) (num0) (num1) (num2) (num3) (num4) (num5) (num6) (num7) (num8) (num9) (lquote)
(rquote) (brtu) (brtu2) (cky) (tou) (tou2) (afg) (scor) (scor2) (scasl) (lei2) (lei3) (pear) (tater)
(knm) (sushi2) :-) (roul) (cube) (pumpk) (ghost2) (witch2) (cauldn) (cndycrn) (bats) (hhouse) (exbt)
(extm) (exdoor) (i2) (lamp) (blndr) (violin) (86) (87) (89) (hi5) (fface) (mface) ($bag) (rope)
(pmask) (alphj) (64) (cross) (pirate) (hindu) (islam) (buddha) (yngyng) (mgmsk) (blbnt) (rl) (rr)
:))h >:) :>< :} (vball) (wh2) (*r2) (*r3) (*b) (*b2) (fbh3) (corn2) (ppie) (catw) (catw2) (cats)
(cats2) (kitty) (bear2) (snake) (snake2) (uni) (uni2) (ducky) (kiwib) (dov1) (dov2) (sweb) (sweb2)
(spdr3) (spdr2) (frtck) (cck2) (chcpck) (3cks) (blball2) (rball) (rball2) (troph3) (810) (811) (812)
(813) (hdphn) (glue) (arrd) (arru) (arrl) (arrr) (crd) (visa) (blkngt) (blkngt2) (bglbnr) (bglbnr2)
(knght) (knght2) (fairy) (fairy2) (swpnk) (wand2) (rsblk) (rsblk2) (tree4) (shld) (shld2) :''( :jstr
:egg :hohol :hohor :hoho (fb3) (crick) (cheer) (cheer2) (mitts) (mitts2) (hatb) (hatb2) (hatg)
(hatg2) (hatr) (hatr2) (snofl2) (snofl3) (xcndy) (xcndy2) (xcndy3) (xbell) (xbell2) (xbell3) (orn4)
(orn5) (orng2) (ornr2) (xbulb) (xbulb2) (xcndlb) (xcndlg) (xcndlr) (xlitlg) (xlitlg2) (xlitp)
(xlitp2) (xlitly) (xlitly2) (ccs) (santa7) (santa8) (xcook) (g7) (g8) (g9) (cham2) (cham3) (2017b)
(hnyhat) (hnyhat2) (moose) (hulam) (ct) (donut) (mnpie) (cbox2) (gmed) (smed) (bmed) (eeggg) (eeggy)
(eeggp) (eeggb) (scis2) (scis3) (barrr) (barrl) (armyh) (bootrd) (bootrd2) (jewel) (cball) (ttube)
(blbfly) (blbfly2) (brbfly) (brbfly2) :sarc (skier) (2h) (txflg) (phnx) (con6) (con7) (fw1) (fw2)
(fw3) (fw4) (fw5) (fw6) (fw7) (fw8) (fcs) :-b) (dipl) (1st2) (proll) (wre2) (vacm) (hnypt) (tcell)
(binoc) (mous) (team) (pow) (bam) (ouch) (no3) (*dvd2) (paw2) (boxgl) (grad2) (cobra) (ew) (hshk)
(dirch) (rbnch) (rbnch2) (bkang) (cow) (cake) (pkrcps) (dice3) (dice4) (mc3) (mc4) (mc5) (mc6)
(bike) (bike2) (scase) (scase2) (fc7) (fc8) (ctdrac) (frank) (mummy) (reap) (blkskl) (cone2) (laddr)
(fext) (o6) (spkr) (mbox) (eyepl) (eyepr) (open) (yen) (pound) (65) (66) (rswrl) (rswrl2) (gldswrl)
(gdsgn) (gdsgn2) (blswrl) (blswrl2) (prpswrl) (clmn) (amb2) (pt3) (pt4) (*gold) (sb6) (sb7) (sb77)
(fpole) :gblnd :gbrnt :gblrbn :gbrn :gblht :grnht :gbrht :gryht :ggls :bpipe (bwlbl2) (flgy) (flgy2)
(flgr) (flgr2) (flgg) (flgg2) (flgc) (flgc2) (corn3) (ckmk2) (bbot2) (bcarr) (rtl) (rt2) (rkhrs)
(rkhrs2) :xox2 (cc5) (cc6) (rud4) (wreath4) (wreath5) (wreath6) (holly8) (holly9) (xcand3) (xa2)
(xa3) (cham4) (cham5) (chmgls) (pufn) (pufn2) (chick) (chick2) (ltbug) (shell5) (shell6) (shell7)
(surf) (pail5) (lotion) (bgchps) (ctncndy) (rcpd) (rcpd2) (bcpd) (bcpd2) (ebun3) (ebun4) (cau2)
(nppr) (shoer2) (shoer3) (magic2) (daisy) (daisy2) (anch3) (totem) (marg2) (ffd2) (potsoup) (slot2)
(ghost3) (ghost4) (pumpk2) (fw9) (flash2) (keys2) (bkwhl) (rarrr) (rarrl) (baby3) (stork) (tclown)
(pplflg) (pplhrt) (bcribbn) (amb3) (sngrose) (sb8) (sb88) (orca) (orca2) (ballglove) (owl2) (tiger)
(frg3) (hawk) (lizard) (lfvst) (g2a) (g3a) (g4a) (pribbon) (swred2) (swred3) (grnbn) (bsolo) (rsolo)
(heli2) (2017c) (2017d) (cappl) (carmap) (bat3) (bat4) (mummy2) (leaf8) (leaf9) (axe) (marac)
(lblue) (lpurp) (lyell) (heven) (hodd) (hloser) (king) (hee) (tnx) (wb) (bigtop) (ccann) (carous)
(ferris) (ride) (sncn) (swing) (bgum) (mask) (mghat) (frgwiz) (doctor) (mountn) (alien) (fish666)
(fish66) (cmpss) n3:) :blush) :clown) :flwr) :pray) :redlip) :thmbp) (xcndy4) (xbells3) (xbells4)
(rndeer) (rndeer2) (sntdog) (sntpng) (sntbear) (xstock2) (shell8) (shell88) (grad3) (fem6) (fem7)
(teachr) (artist) (cop) (farmr) (piratee) (bbundle) (castle) (hsplnt) (referee) (fbblue) (fbblue1)
(fbaqua) (fbaqua1) (fbblk) (fbblk1) (fbdkgrn) (fbdkgrn1) (fbgreen) (fbgreen1) (fbsilver) (fbsilver1)
(fbyellw) (fbyellw1) (fborng) (fborng1) (fbmar) (fbmar1) (fbgold) (fbgold1) (fbpurp) (fbpurp1)
(fbred) (fbred1) (fbwht) (fbwht1) (fbgray) (fbgray1) (leaf10) (tur3) (aco3) (chef) (gbundle) (uggs)
(skite) (poolb) (emuffs) (xlityr) (xlitrg) (xtree6) (garl1) (garl2) (garl3) (gbman2) (xcand4) :-d
:-bd :-$ :-( ;-) ;-( <:-) <:-| <:-( <;-) <:-. <:-d (2016a) (2016b) (2016c) (2018d) (bpawn) (gpawn)
(rpawn) (ypawn) (pb) (taxi) (raft) (ccap) (clv) (fpan1) (fpan2) (afk)
""".split()

# Tab index, tab name, icon count, runs of icon numbers in display order.
TABS = [
    (0, "Animals1", 80, "10307-10384, 10387-10388"),
    (1, "Animals2", 82,
     "10389-10420, 10427-10435, 11426-11433, 11492-11509, 11598, 11629, 11660, 11666-11667, 11759-11763, 11813-11817"),
    (2, "Beach", 81,
     "10171, 10385-10386, 10943-11006, 11434-11436, 11599, 11764-11769, 11786, 11818, 11883-11884"),
    (3, "Celebrations", 100,
     "10286, 10291-10292, 11140-11159, 11161-11164, 11179-11198, 11202, 11205, 11208-11214, 11514-11517, 11538, 11604-11606, 11618, 11630-11640, 11642-11643, 11659, 11680-11681, 11700-11708, 11794, 11804-11805, 11819-11824, 11885"),
    (4, "Christmas1", 80, "11245-11250, 11259-11312, 11319-11331, 11341-11347"),
    (5, "Christmas2", 68,
     "11348-11356, 11548-11550, 11565-11592, 11745-11755, 11874-11882, 11934-11941"),
    (6, "Food/Drink", 116,
     "10548-10632, 10635-10637, 10774, 11437-11440, 11490-11491, 11510-11513, 11600-11602, 11668, 11736, 11770-11771, 11787-11789, 11825-11827, 11965-11968"),
    (7, "Games/Cars", 83,
     "11078-11085, 11087-11139, 11160, 11442-11443, 11669-11679, 11790, 11828, 11958-11963"),
    (8, "Hidden", 14, "11441, 11641, 11942-11953"),
    (9, "Holidays", 120,
     "10128, 10134-10135, 10138, 10633-10634, 11086, 11165-11178, 11199-11201, 11203-11204, 11206-11207, 11215-11244, 11336, 11338-11340, 11357-11361, 11444-11450, 11475, 11484, 11593-11597, 11603, 11607-11610, 11627, 11682-11686, 11756-11758, 11772-11777, 11791-11793, 11829-11837, 11925-11927, 11954-11957"),
    (10, "Home1", 80, "10436-10506, 10509-10517"),
    (11, "Home2", 67,
     "10518-10534, 10536-10547, 11451-11460, 11518-11523, 11611-11612, 11644-11650, 11661, 11687-11692, 11778-11779, 11795-11796, 11838-11839"),
    (12, "Letters1", 81, "10638-10698, 11467, 10699-10714, 11362-11364"),
    (13, "Letters2", 61, "11365-11425"),
    (14, "Misc1", 100,
     "10129-10133, 10136-10137, 10139-10170, 10172-10221, 11461-11464, 11524-11529, 11613"),
    (15, "Misc2", 100,
     "10222-10285, 10287-10290, 10293-10304, 11614, 11651-11655, 11662, 11693-11697, 11737, 11797-11799, 11840-11843"),
    (16, "Misc3", 80,
     "10305-10306, 10507-10508, 11337, 11465-11466, 11468-11469, 11471-11474, 11530-11537, 11539, 11615-11617, 11619-11620, 11628, 11656-11657, 11663, 11698-11699, 11709, 11738-11743, 11780-11782, 11800-11803, 11806, 11850-11861, 11893-11894, 11929-11931, 11844-11849, 11886-11892, 11928, 11969"),
    (17, "Nature1", 80, "10421-10426, 10715-10773, 10775-10789"),
    (18, "Nature2", 57,
     "10790-10821, 11476-11478, 11485-11488, 11540-11542, 11621-11624, 11664-11665, 11710-11712, 11783-11784, 11807, 11862-11863, 11895"),
    (19, "Nautical1", 80, "10535, 10822-10900"),
    (20, "Nautical2", 58,
     "10901-10942, 11470, 11543-11544, 11713-11716, 11785, 11808-11811, 11864-11866, 11964"),
    (21, "Smileys1", 80, "10001-10080"),
    (22, "Smileys2", 73,
     "10081-10127, 11479-11482, 11545-11547, 11625, 11717-11726, 11744, 11867-11873"),
    (23, "Sports/Winter1", 80, "11007-11077, 11251-11258, 11313"),
    (24, "Sports/Winter2", 68,
     "11314-11318, 11332-11335, 11483, 11489, 11551-11564, 11626, 11658, 11727-11735, 11812, 11896-11924, 11932-11933"),
]


def tab_icons(runs):
    """The icon numbers of a tab's runs, in display order."""
    icons = []
    for run in runs.split(", "):
        first, _, last = run.partition("-")
        icons.extend(range(int(first), int(last or first) + 1))
    return icons


def tabs():
    """(name, icon numbers) of each tab in tab order, checked whole."""
    result = []
    seen = set()
    for index, (number, name, count, runs) in enumerate(TABS):
        icons = tab_icons(runs)
        assert number == index and len(icons) == count, name
        seen.update(icons)
        result.append((name, icons))
    total = sum(len(icons) for _, icons in result)
    assert total == len(seen) == LAST_EMOTICON - FIRST_EMOTICON + 1
    assert seen == set(range(FIRST_EMOTICON, LAST_EMOTICON + 1))
    return result


def codes():
    """The code of each icon number."""
    assert len(CODES) == LAST_EMOTICON - FIRST_EMOTICON + 1 == len(set(CODES))
    assert all("," not in c and c.isascii() for c in CODES)
    return {FIRST_EMOTICON + i: code for i, code in enumerate(CODES)}
