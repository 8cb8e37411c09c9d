// QuorvCode.services.friendlink: the friends service over the game server's client.
#include <pybind11/pybind11.h>

#include "outside/friendlink/friend_link.hpp"

PYBIND11_MODULE(friendlink, m) {
    m.doc() = "The friends service: friends, friend requests and open tables through the server client.";
    quorv::friendlink::register_friend_link(m);
}
