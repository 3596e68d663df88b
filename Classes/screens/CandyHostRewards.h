#pragma once
// The game's receiver of the host's coin rewards: the open revival window takes a reward for its
// video, any other reward shows the coin reward layer (CandygetRewardLayer). The application owns
// one and hands it to OpJni at launch.
#include "host/OpJni.h"

class CandyHostRewards : public OpJni::RewardReceiver {
public:
    void takeRevivalReward(engine::Node* revivalLayer) override;
    engine::Node* createRewardLayer() override;
};
