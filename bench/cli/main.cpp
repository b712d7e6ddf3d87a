// kavbench: the bench's command line, every command of the host core and the
// drawing commands.
#include "bench/cli/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"kavbench: loads KAV.gau as the simulator's panel would and drives its gauges",
                 "kavbench"};
    kav::bench::CommandContext context{.program = "kavbench"};
    kav::bench::add_host_commands(app, context);
    kav::bench::add_drawing_commands(app, context);
    kav::bench::add_simulation_commands(app, context);
    kav::bench::add_serve_command(app, context);
    kav::bench::add_validate_command(app, context);
    return kav::bench::run_commands(app, context, argc, argv);
}
