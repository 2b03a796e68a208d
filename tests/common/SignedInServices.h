#pragma once
// Scripted game services, installed and signed in for as long as this object lives.
#include "platform/ScriptedGameServices.h"

namespace quarrow::test {

class SignedInServices {
 public:
  SignedInServices() {
    services_.SetSignedIn(true);
    GameServices::Use(&services_);
  }
  ~SignedInServices() { GameServices::Use(nullptr); }
  SignedInServices(const SignedInServices&) = delete;
  SignedInServices& operator=(const SignedInServices&) = delete;

  ScriptedGameServices* operator->() { return &services_; }
  ScriptedGameServices& operator*() { return services_; }

 private:
  ScriptedGameServices services_;
};

}  // namespace quarrow::test
