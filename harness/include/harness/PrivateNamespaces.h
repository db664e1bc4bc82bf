#pragma once
// Runs a program where it may serve on port 443 and stand in for the system log at /dev/log, yet
// touches nothing of the machine and needs no privileges: in namespaces of its own. Its network is
// a loopback of its own; its /dev, /tmp and /run are fresh and vanish with it (a folder there that
// holds the program or the folder it works in, a checkout under /tmp say, stays seen); and it is
// the first process of a process namespace, so whatever it starts ends when it ends, killed or not.
#include <string>
#include <vector>

namespace harness {

// True in a program that runs inside such namespaces.
bool insidePrivateNamespaces();

// Moves this process into a user and a network namespace of its own, where the loopback is up and
// every program may serve on port 443 and above; false, with the reason, where that cannot be
// done. Only a process without threads can do it: call it first thing in main.
bool enterPrivateNetwork(std::string& whyNot);

// Replaces this program by itself run again, with the same arguments and working folder, inside
// private user, network, mount and process namespaces. Returns only where that cannot be done,
// with the reason. As enterPrivateNetwork: first thing in main.
std::string restartInPrivateNamespaces(char** argv);

// The command line that runs `argv` in private user, mount and process namespaces like those (on
// this machine's network) whose /dev/log is the socket at `systemLog`, so that what the program
// logs reaches whoever listens there and never the machine's log. Empty, with the reason, where
// that cannot be done.
std::vector<std::string> withPrivateSystemLog(const std::string& systemLog, const std::vector<std::string>& argv,
                                              std::string& whyNot);

}  // namespace harness
