// One per-frame bundle of battle forms: copies collected up to a byte limit and sent
// as one NetForm_Multi (reliable) or NetForm_UdpMulti (the rest) through a sending
// side. The client's two bundles, the game server's and the lobby server's all use it.
#pragma once
#include <cstdint>
#include <memory>

class AbstractNetForm;

class PacketSenderBase {
public:
    virtual ~PacketSenderBase();
    virtual void send_to_group(int group, AbstractNetForm& form);
    virtual void send_to_destination(int destination, AbstractNetForm& form);
    virtual void send_to_game_server(AbstractNetForm& form);
};

// The client's sending side: the bundle goes to the game server under this
// cabinet's player id while the session task exists.
class ClientPacketSender : public PacketSenderBase {
public:
    void send_to_game_server(AbstractNetForm& form) override;
    static ClientPacketSender& instance();
};

struct MultiFormQueue {
    enum Mode : int { to_game_server = 0, to_destination = 1, to_group = 2 };
    int mode = to_game_server;
    int destination = -1;
    int group = 0;
    uint32_t current_size = 0;
    uint32_t byte_limit = 0;
    std::unique_ptr<AbstractNetForm> bundle;  // NetForm_Multi or NetForm_UdpMulti
    PacketSenderBase* sender = nullptr;       // not owned

    MultiFormQueue();
    ~MultiFormQueue();
    // Mode 0, an owned bundle of the kind (reliable: NetForm_Multi), the limit, the side.
    void setup(bool reliable, uint32_t limit, PacketSenderBase* side);
    void push(const AbstractNetForm& form);
    void flush();
    void clear();
    void reset();
    int count() const;  // forms held
};
