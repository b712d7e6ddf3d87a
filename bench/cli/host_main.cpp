// kavhost: the host core's command line and the validation battery alone,
// without drawing, for every platform the host runs on (the Windows builds run
// it under Wine).
#include "bench/cli/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"kavhost: loads KAV.gau as the simulator's panel would and drives its gauges",
                 "kavhost"};
    kav::bench::CommandContext context{.program = "kavhost"};
    kav::bench::add_host_commands(app, context);
    kav::bench::add_validate_command(app, context);
    return kav::bench::run_commands(app, context, argc, argv);
}
