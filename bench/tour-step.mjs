// Guided tour benchmark, in the real window (not a test): with 300 games listed in the library
// sidebar, the time from a press on the tour's Next until the frame in which the new step's card
// shows and its spotlight sits on the step's target, through every step of the tour. Target:
// under 50 ms. Reference: the window's frame floor on the idle page right before each press.
// Measured by bench/tour.mjs, as the update benchmark's tour figure is. The library is built in a
// temporary folder outside the home folder whose path has no name the scan skips, and removed at
// the end.
//
//   node bench/tour-step.mjs        (BENCH_ROUNDS, default 3; BENCH_SMOKE=1: 20 games, one round)
import { benchRounds, finishFigures, sized } from "./window.mjs";
import { measureTourSteps, printTourSteps } from "./tour.mjs";

const rounds = benchRounds(3);
const games = sized(300, 20);
printTourSteps(await measureTourSteps({ rounds, games }), games);
finishFigures();
