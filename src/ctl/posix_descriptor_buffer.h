#pragma once
// chvoxctl's standard streams over their file descriptors
// (stream/channel_buffer.h does the buffering).
#include "stream/channel_buffer.h"

namespace chvox::ctl {

using Flow = chvox::Flow;

class DescriptorBuffer final : public ChannelBuffer {
 public:
  DescriptorBuffer(int fd, Flow flow) : ChannelBuffer(flow), fd_(fd) {}
  ~DescriptorBuffer() override { sync(); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  bool Send(const char* bytes, size_t count) override;
  size_t Receive(char* into, size_t room) override;

 private:
  int fd_;
};

}  // namespace chvox::ctl
